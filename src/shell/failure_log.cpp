// The error log: its place, its entries and the checked system calls that write to it.
#include "shell/failure_log.h"

#include "app/error_log.h"
#include "app/titles.h"
#include "platform/platform.h"
#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

// Stamps entries with the local time and appends them to a log file in a folder set at start-up;
// while the folder is empty, append drops them. Folder and owner window are shared by the whole
// program. Of the reporting functions, only reportCallbackFailure also shows a box.
std::string gFolder;
HWND gOwner = nullptr;

app::CivilTime civil(const SYSTEMTIME& t) {
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

// Both clocks are read because the UTC offset is derived from their difference: 09:00 local
// against 00:00 UTC is nine hours.
std::string now() {
    SYSTEMTIME local, utc;
    GetLocalTime(&local);
    GetSystemTime(&utc);
    const app::CivilTime l = civil(local);
    return app::Rfc3339(l, app::UtcOffsetMinutes(l, civil(utc)));
}

void append(const std::string& entry) {
    if (gFolder.empty()) return;
    // Nothing more can be done when the log itself cannot be written.
    (void)platform::AppendToFile(gFolder + "\\" + std::string(app::kErrorLogName), entry);
}

}  // namespace

void setFailureLogFolder(std::string folder) {
    gFolder = std::move(folder);
}

void setFailureOwner(HWND owner) {
    gOwner = owner;
}

void reportCallbackFailure(std::string_view source, std::string_view fault,
                           std::string_view stack) {
    // Written before the box opens, so the entry exists however long the box stays up.
    append(app::ErrorLogEntry(now(), source, fault, stack));
    mbox(gOwner, app::kFaultMessage, app::kAppName, MB_ICONERROR);
}

void logUnhandledFault(std::string_view fault, std::string_view stack) {
    append(app::ErrorLogEntry(now(), "unhandled fault (the editor ended)", fault, stack));
}

void logFailure(std::string_view source, std::string_view failure) {
    append(app::FailureLogEntry(now(), source, failure));
}

void logLastError(std::string_view call) {
    // Read before anything else, since building and writing the entry makes system calls that can
    // replace the code.
    const DWORD code = GetLastError();
    logFailure(call, systemErrorText(code));
}

std::string systemErrorText(DWORD code) {
    wchar_t* buf = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `buf`, hence
    // the cast and the LocalFree below. A code without a text returns 0 and becomes, for example,
    // "error 12345".
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::wstring text = n && buf ? std::wstring(buf, n) : L"error " + std::to_wstring(code);
    if (buf) LocalFree(buf);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return utf8(text);
}

void startTimer(HWND w, UINT_PTR id, UINT milliseconds) {
    // Starting a timer again with the same window and id restarts its interval.
    if (!SetTimer(w, id, milliseconds, nullptr)) logLastError("SetTimer");
}

}  // namespace tamsor::shell
