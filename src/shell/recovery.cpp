// Recovery copies and the error log.
#include "shell/recovery.h"

#include "app/error_log.h"
#include "app/lines.h"
#include "app/recovery.h"
#include "app/titles.h"
#include "platform/platform.h"
#include "shell/app_state.h"
#include "shell/tabs.h"
#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

// The folder of the settings file, where the copies and the log live.
std::string settingsDir() {
    const auto cut = app.settingsPath.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".") : app.settingsPath.substr(0, cut);
}

std::string recoveryDir() {
    return settingsDir() + "\\" + std::string(app::kRecoveryFolder);
}

app::CivilTime civil(const SYSTEMTIME& t) {
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::string now() {
    SYSTEMTIME local, utc;
    GetLocalTime(&local);
    GetSystemTime(&utc);
    const app::CivilTime l = civil(local);
    return app::Rfc3339(l, app::UtcOffsetMinutes(l, civil(utc)));
}

}  // namespace

std::string recoveryPath(std::string_view path, std::string_view title) {
    const auto digest = platform::Sha256(app::RecoveryKey(path, title));
    return recoveryDir() + "\\" + app::RecoveryFileName(digest);
}

void writeRecovery(Tab& t) {
    auto& d = *t.d;
    if (!d.Dirty) return;
    if (d.Table || d.Visual) {
        syncTab(t);
    } else {
        d.Text = app::normalizeLines(getText(t.edit));
    }
    if (!app::WantsRecovery(d.Dirty, d.Text.size())) return;
    if (!platform::CreateFolders(recoveryDir())) return;
    (void)platform::WriteWholeFile(recoveryPath(d.Path, d.Title), d.Text);
}

void removeRecovery(std::string_view path, std::string_view title) {
    (void)platform::RemoveFile(recoveryPath(path, title));
}

void reportCallbackFailure(std::string_view source, std::string_view fault,
                           std::string_view stack) {
    const std::string log = settingsDir() + "\\" + std::string(app::kErrorLogName);
    (void)platform::AppendToFile(log, app::ErrorLogEntry(now(), source, fault, stack));
    mbox(app.hwnd, app::kFaultMessage, app::kAppName, MB_ICONERROR);
}

}  // namespace tamsor::shell
