// Names and limits of the recovery copies kept for unsaved documents.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tamsor::app {

inline constexpr std::string_view kRecoveryFolder = ".tamsor-recovery";
/// Texts longer than this many bytes get no recovery copy.
inline constexpr std::size_t kMaxRecoveryBytes = 2097152;

/// The bytes whose digest names a document's copy: path, "|", title.
std::string RecoveryKey(std::string_view path, std::string_view title);

/// The file name of a copy from the SHA-256 digest of its key: the first 8 bytes as 16
/// lower-case hex digits, then ".txt".
std::string RecoveryFileName(std::span<const unsigned char> digest);

/// Whether a recovery copy is written for a document in this state.
bool WantsRecovery(bool dirty, std::size_t textBytes);

}  // namespace tamsor::app
