// Recovery copies of unsaved documents, in a folder beside the executable.
#pragma once

#include <string>
#include <string_view>

namespace tamsor::shell {

struct Tab;

/// Writes the tab's recovery copy when its document is dirty (errors are ignored).
void writeRecovery(Tab& t);
/// Removes the copy filed under this path and title (errors are ignored).
void removeRecovery(std::string_view path, std::string_view title);
/// The full path of the copy for this path and title.
std::string recoveryPath(std::string_view path, std::string_view title);

}  // namespace tamsor::shell
