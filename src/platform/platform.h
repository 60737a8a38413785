// What differs by operating system, behind one interface (win32/ and posix/ implement it).
// Paths are UTF-8 in both worlds.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace tamsor::platform {

/// Reads a whole file. The error text names the operation and the path.
Result<std::string> ReadFile(const std::string& path);

/// Replaces `to` by `from` in one step (MoveFileExW with REPLACE_EXISTING | WRITE_THROUGH on
/// Windows, rename plus fsync of the directory on POSIX).
Status ReplaceFile(const std::string& from, const std::string& to);

/// Shift-JIS (code page 932) to UTF-8 and back, with the document layer's error texts.
Result<std::string> decodeSJIS(std::string_view bytes);
Result<std::string> encodeSJIS(std::string_view text);

/// The folder holding the running executable, without a trailing separator.
std::string ExecutableDir();

}  // namespace tamsor::platform
