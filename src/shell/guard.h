// The failure guard of window procedures: a fault escaping a handler is logged, shown, and the
// message gets default processing.
#pragma once

#include <windows.h>

namespace tamsor::shell {

using Handler = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

/// Installs the process-wide part of the guard (a vectored exception handler). Call once at
/// start-up, before any window exists.
void installFaultHandler();

/// Runs the handler. A C++ exception escaping it, or a hardware fault (access violation,
/// illegal instruction, division by zero...) raised by the program's own code inside it, is
/// reported with `source` through reportCallbackFailure and answered with DefWindowProcW.
LRESULT guardedCall(const char* source, Handler handler, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace tamsor::shell
