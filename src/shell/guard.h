// The failure guard of window procedures: a fault escaping a handler is logged, shown, and the
// message gets default processing.
#pragma once

#include <windows.h>

#include "shell/window_object.h"

namespace tamsor::shell {

using Handler = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

/// Installs the process-wide part of the guard (a vectored exception handler). Call once at
/// start-up, before any window exists.
void installFaultHandler();

/// Runs the handler. A C++ exception escaping it, or a hardware fault (access violation,
/// illegal instruction, division by zero...) raised by the program's own code inside it, is
/// reported with `source` through reportCallbackFailure and answered with DefWindowProcW.
/// Test builds (TAMSOR_TEST_HOOKS) also fail on purpose inside it when the message is the
/// private "TamsorEditorTestFault" (wParam 0 throws, 1 writes through a null pointer), so that
/// the end-to-end tests can watch any guarded window's guard.
LRESULT guardedCall(const char* source, Handler handler, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

/// The class procedure of an object window of type T under the guard, reported as
/// `T::kGuardName`: every message goes to `T::handle` (see window_object.h).
template <typename T>
LRESULT CALLBACK guardedObjectProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    return guardedCall(T::kGuardName, objectWindowProc<T>, w, msg, wp, lp);
}

}  // namespace tamsor::shell
