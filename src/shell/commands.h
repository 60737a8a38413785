// Command ids and their dispatcher `appCommand`.
#pragma once

#include <cstdint>

namespace tamsor::shell {

inline constexpr std::uint16_t kCmdNew = 100;
inline constexpr std::uint16_t kCmdOpen = 101;
inline constexpr std::uint16_t kCmdSave = 102;
inline constexpr std::uint16_t kCmdSaveAs = 103;
inline constexpr std::uint16_t kCmdCloseTab = 104;
inline constexpr std::uint16_t kCmdExit = 105;

/// Runs the command with this id; unknown ids do nothing.
void appCommand(std::uint16_t id);

}  // namespace tamsor::shell
