// Test builds only: asks every running editor window to fail inside its window procedure
// (argument "throw" for a C++ exception, "segv" for an access violation).
#include <windows.h>

#include <cwchar>

namespace {

UINT gMsg = 0;
WPARAM gKind = 0;
int gPosted = 0;

BOOL CALLBACK post(HWND w, LPARAM) {
    wchar_t cls[64];
    if (GetClassNameW(w, cls, 64) && std::wcscmp(cls, L"TamsorEditorWindow") == 0) {
        PostMessageW(w, gMsg, gKind, 0);
        ++gPosted;
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    gKind = argc > 1 && std::wcscmp(argv[1], L"segv") == 0 ? 1 : 0;
    gMsg = RegisterWindowMessageW(L"TamsorEditorTestFault");
    EnumWindows(post, 0);
    return gPosted > 0 ? 0 : 1;
}
