// Reading and writing the settings file; its text is the settings library's.
#include "shell/settings_file.h"

#include "platform/platform.h"
#include "settings/settings.h"
#include "shell/app_state.h"

namespace tamsor::shell {
namespace {

settings::Settings fromApp() {
    settings::Settings s;
    s.fontFace = app.fontFace;
    s.fontSize = app.fontSize;
    s.tabFontSize = app.tabFontSize;
    s.footerFontSize = app.footerFontSize;
    s.lineHeight = app.lineHeight;
    s.fontQuality = app.fontQuality;
    s.zoom = app.zoom;
    s.keyMode = app.keyMode;
    s.dark = app.dark;
    s.wrap = app.wrap;
    return s;
}

}  // namespace

void loadSettings() {
    if (app.settingsPath.empty()) return;
    const auto content = platform::ReadFile(app.settingsPath);
    if (!content) return;
    settings::Settings s = fromApp();
    settings::ApplySettingsText(content.value(), s);
    app.fontFace = s.fontFace;
    app.fontSize = s.fontSize;
    app.tabFontSize = s.tabFontSize;
    app.footerFontSize = s.footerFontSize;
    app.lineHeight = s.lineHeight;
    app.fontQuality = s.fontQuality;
    app.zoom = s.zoom;
    app.keyMode = s.keyMode;
    app.dark = s.dark;
    app.wrap = s.wrap;
}

void saveSettings() {
    if (app.settingsPath.empty()) return;
    // The program goes on with its settings in memory when the file cannot be written.
    (void)platform::WriteWholeFile(app.settingsPath, settings::FormatSettings(fromApp()));
}

}  // namespace tamsor::shell
