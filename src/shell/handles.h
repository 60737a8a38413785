// Scoped state and owned handles of the shell: a flag set for a scope, one owner per GDI handle
// kind and for menus, and a COM pointer.
#pragma once

#include <windows.h>

#include <unknwn.h>

#include <utility>

namespace tamsor::shell {

/// Sets a flag for the life of the object and gives it back its earlier value afterwards, on
/// every way out of the scope.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag, bool value = true) : flag_(flag), old_(flag) { flag_ = value; }
    ~ScopedFlag() { flag_ = old_; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
    bool old_;
};

/// Owns one handle and frees it with `Free` (none is the null handle).
template <typename Handle, auto Free>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle h) : h_(h) {}
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        reset(std::exchange(o.h_, nullptr));
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Handle get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    /// Frees the handle held and takes `h`.
    void reset(Handle h = nullptr) {
        if (h_ && h_ != h) Free(h_);
        h_ = h;
    }
    /// Gives the handle up without freeing it.
    Handle release() { return std::exchange(h_, nullptr); }

private:
    Handle h_ = nullptr;
};

namespace detail {
inline void deleteGdiObject(HGDIOBJ h) {
    DeleteObject(h);
}
inline void destroyMenu(HMENU m) {
    DestroyMenu(m);
}
}  // namespace detail

using UniqueFont = UniqueHandle<HFONT, detail::deleteGdiObject>;
using UniqueBrush = UniqueHandle<HBRUSH, detail::deleteGdiObject>;
using UniqueMenu = UniqueHandle<HMENU, detail::destroyMenu>;

/// Holds one reference to a COM object and releases it.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ComPtr& operator=(ComPtr&& o) noexcept {
        reset();
        p_ = std::exchange(o.p_, nullptr);
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    /// The place where a function that hands out a reference writes it; releases what is held.
    T** put() {
        reset();
        return &p_;
    }

private:
    T* p_ = nullptr;
};

/// BeginPaint and EndPaint around a WM_PAINT handler.
class PaintScope {
public:
    explicit PaintScope(HWND w) : w_(w), dc_(BeginPaint(w, &ps_)) {}
    ~PaintScope() { EndPaint(w_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND w_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

}  // namespace tamsor::shell
