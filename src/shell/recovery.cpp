// Recovery copies of unsaved documents.
#include "shell/recovery.h"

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
    const auto cut = theApp.settingsPath.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".") : theApp.settingsPath.substr(0, cut);
}

std::string recoveryDir() {
    return settingsDir() + "\\" + std::string(app::kRecoveryFolder);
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
        d.Text = app::normalizeLines(getDocumentText(t.edit));
    }
    if (!app::WantsRecovery(d.Dirty, d.Text.size())) return;
    if (!platform::CreateFolders(recoveryDir())) return;
    (void)platform::WriteWholeFile(recoveryPath(d.Path, d.Title), d.Text);
}

void removeRecovery(std::string_view path, std::string_view title) {
    (void)platform::RemoveFile(recoveryPath(path, title));
}

}  // namespace tamsor::shell
