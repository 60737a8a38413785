// Reading and writing the settings file; its text is the settings library's.
#include "shell/settings_file.h"

#include "platform/platform.h"
#include "settings/settings.h"
#include "shell/app_state.h"
#include "shell/failure_log.h"

namespace tamsor::shell {
namespace {

// What the user is told about the file read at start; empty when it was read whole.
std::string problem;
// The file at start was not read whole: it is kept as the user left it until a setting changes.
bool keepFile = false;

}  // namespace

void loadSettings() {
    if (theApp.settingsPath.empty()) return;
    Result<std::optional<platform::FileStamp>> there = platform::StampFile(theApp.settingsPath);
    if (there && !there.value()) return;  // none yet: the defaults
    const auto content = platform::ReadFile(theApp.settingsPath, settings::kMaxSettingsBytes);
    if (!content) {
        // Another program may hold it open; the defaults serve this run.
        problem = settings::kSettingsUnreadable;
        logFailure("settings", content.error().message());
    } else {
        problem = settings::ApplySettingsFile(content.value(), theApp.settings);
        if (!problem.empty()) logFailure("settings", theApp.settingsPath + ": " + problem);
    }
    keepFile = !problem.empty();
}

const std::string& settingsProblem() {
    return problem;
}

void saveSettings() {
    if (theApp.settingsPath.empty()) return;
    if (keepFile) {
        // The user changed a setting: the file read at start is kept aside, not overwritten.
        const std::string aside = theApp.settingsPath + ".broken";
        if (Status moved = platform::replaceFile(theApp.settingsPath, aside); !moved) {
            // Still held by another program: writing would fail as well.
            logFailure("settings", moved.error().message());
            return;
        }
        keepFile = false;
    }
    // The program goes on with its settings in memory when the file cannot be written.
    if (Status s = platform::WriteFileAtomically(theApp.settingsPath,
                                                 settings::FormatSettings(theApp.settings));
        !s) {
        logFailure("settings", s.error().message());
    }
}

void saveSettingsAtExit() {
    if (!keepFile) saveSettings();
}

}  // namespace tamsor::shell
