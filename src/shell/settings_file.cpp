// Reading and writing the settings file; its text is the settings library's.
#include "shell/settings_file.h"

#include "platform/platform.h"
#include "settings/settings.h"
#include "shell/app_state.h"

namespace tamsor::shell {

void loadSettings() {
    if (theApp.settingsPath.empty()) return;
    const auto content = platform::ReadFile(theApp.settingsPath);
    if (!content) return;
    settings::ApplySettingsText(content.value(), theApp.settings);
}

void saveSettings() {
    if (theApp.settingsPath.empty()) return;
    // The program goes on with its settings in memory when the file cannot be written.
    (void)platform::WriteWholeFile(theApp.settingsPath, settings::FormatSettings(theApp.settings));
}

}  // namespace tamsor::shell
