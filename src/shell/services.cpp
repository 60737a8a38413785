// The program's services for the keyboard engines.
#include "shell/services.h"

#include <windows.h>

#include <cstring>

#include "app/titles.h"
#include "shell/app_state.h"
#include "shell/failure_log.h"
#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

// Opening the clipboard fails while another program holds it: a few short tries.
bool openClipboard() {
    constexpr int kTries = 5;
    constexpr DWORD kPauseMs = 10;
    // A clipboard that stays held costs the caller about 50 ms (5 tries, 10 ms each) before the
    // false.
    for (int i = 0; i < kTries; ++i) {
        if (OpenClipboard(theApp.hwnd)) return true;
        Sleep(kPauseMs);
    }
    logLastError("OpenClipboard");
    return false;
}

// Made only after openClipboard() succeeded, so that each later return, early or not, closes the
// clipboard exactly once.
struct ClipboardScope {
    ~ClipboardScope() { CloseClipboard(); }
};

}  // namespace

void ShellServices::Beep() {
    MessageBeep(MB_OK);
}

void ShellServices::ShowMessage(std::string_view text) {
    mbox(theApp.hwnd, text, app::kAppName, MB_ICONINFORMATION);
}

void ShellServices::ModeChanged() {
    theApp.keys.updateModeLabel();
}

std::optional<std::uint32_t> ShellServices::SetClipboard(std::u16string_view text) {
    if (!openClipboard()) return std::nullopt;
    const ClipboardScope close;
    // Frees the old contents and makes the window that opened the clipboard its owner, which
    // SetClipboardData needs.
    EmptyClipboard();
    // Room for the terminating zero too: "ab" takes 3 units, 6 bytes, and an empty text still 2.
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!mem) return std::nullopt;
    auto* dst = static_cast<char16_t*>(GlobalLock(mem));
    if (!dst) {
        GlobalFree(mem);
        return std::nullopt;
    }
    std::memcpy(dst, text.data(), text.size() * sizeof(char16_t));
    dst[text.size()] = u'\0';
    GlobalUnlock(mem);
    // On success the system owns the block, so it is freed here only on failure.
    if (!SetClipboardData(CF_UNICODETEXT, mem)) {
        logLastError("SetClipboardData");
        GlobalFree(mem);
        return std::nullopt;
    }
    // Read before `close` runs, so no other program's write can come between.
    return GetClipboardSequenceNumber();
}

std::optional<port::ClipboardText> ShellServices::GetClipboard() {
    // The format check comes first: without text there is no opening and no waiting.
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !openClipboard()) return std::nullopt;
    const ClipboardScope close;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return std::nullopt;
    const auto* src = static_cast<const char16_t*>(GlobalLock(data));
    if (!src) return std::nullopt;
    // The text ends at its terminating zero, or at the end of the block for a text without one.
    const std::size_t most = GlobalSize(data) / sizeof(char16_t);
    std::size_t n = 0;
    while (n < most && src[n] != u'\0') ++n;
    // Copied while the block is locked; the handle stays the clipboard's and is not freed.
    port::ClipboardText out{std::u16string(src, n), GetClipboardSequenceNumber()};
    GlobalUnlock(data);
    return out;
}

std::uint32_t ShellServices::ClipboardSequence() {
    return GetClipboardSequenceNumber();
}

}  // namespace tamsor::shell
