// Texts and helpers shared by the win32/ and posix/ implementations of the platform layer.
#pragma once

#include <string_view>

namespace tamsor::platform::detail {

inline constexpr std::string_view kSjisDecodeError = "Shift-JIS decode error";
inline constexpr std::string_view kSjisSizeError = "Shift-JIS conversion error";
inline constexpr std::string_view kSjisUnmappable = "Shift-JISに変換できない文字が含まれています";

/// Tries this many random names before CreateTempFile gives up on finding a free one.
inline constexpr int kTempAttempts = 10000;

}  // namespace tamsor::platform::detail
