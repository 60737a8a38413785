// Functions of system DLLs that the editor needs only now and then (hashing, the file dialogs,
// COM), looked up on first use. Every DLL a program imports is loaded and initialised before
// its first window can show, so these are not imported: they load when first called.
#pragma once

#include <windows.h>

namespace tamsor::platform {

/// The function `name` of the system DLL `dll` (from the system folder only), loading the DLL on
/// the first call for it; null when either is missing. The DLL stays loaded.
template <class F>
F SystemFunction(const wchar_t* dll, const char* name) {
    HMODULE module = GetModuleHandleW(dll);
    if (!module) module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return nullptr;
    // Through the generic function pointer type: the cast between function types is intended.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace tamsor::platform
