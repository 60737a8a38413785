// The portable settings file "tamsor-editor.ini" beside the executable, read into the
// application's settings and written from them.
#pragma once

namespace tamsor::shell {

/// Reads `settingsPath` into the settings; a missing or unreadable file leaves the defaults.
void loadSettings();
/// Writes the whole file from the settings, in place; errors are ignored.
void saveSettings();

}  // namespace tamsor::shell
