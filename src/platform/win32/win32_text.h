// Text helpers shared by the Windows halves of the platform layer.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tamsor::platform::detail {

/// The system's text for an error code, without the trailing line break and full stop
/// ("Windows error N" when the system has none).
std::string SystemMessage(DWORD code);

}  // namespace tamsor::platform::detail
