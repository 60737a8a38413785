// Windows of our own classes as objects: the object is handed to CreateWindowExW, its pointer
// is kept in GWLP_USERDATA from WM_NCCREATE on, and the class procedure forwards every message
// to the object's `handle`.
#pragma once

#include <windows.h>

namespace tamsor::shell {

/// The object of window `w`, storing it on WM_NCCREATE (from CREATESTRUCTW::lpCreateParams);
/// none before that message and for windows created without an object.
template <typename T>
T* windowObject(HWND w, UINT msg, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<T*>(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        return self;
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(w, GWLP_USERDATA));
}

/// A window procedure for class objects of type T: forwards to
/// `LRESULT T::handle(HWND, UINT, WPARAM, LPARAM)`; messages that arrive before the object is
/// known get default processing.
template <typename T>
LRESULT CALLBACK objectWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (T* self = windowObject<T>(w, msg, lp)) return self->handle(w, msg, wp, lp);
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace tamsor::shell
