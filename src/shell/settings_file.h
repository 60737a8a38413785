// The portable settings file "tamsor-editor.ini" beside the executable, read into the
// application's settings and written from them.
#pragma once

#include <string>

namespace tamsor::shell {

/// Reads `settingsPath` into the settings; a missing file leaves the defaults. A file that
/// cannot be read, or is not read whole (see settings::ApplySettingsFile), is the user's to
/// keep: settingsProblem says what to tell the user, and the file is not written again until
/// a setting changes, when it is first kept aside as "tamsor-editor.ini.broken".
void loadSettings();
/// What the user is told about the settings file read at start; empty when it was read whole.
const std::string& settingsProblem();
/// Writes the whole file from the settings, through a temporary file and one rename (the old
/// file or the new one, never a part); errors are logged and otherwise ignored.
void saveSettings();
/// saveSettings at the end of the run, except for a file kept since the start.
void saveSettingsAtExit();

}  // namespace tamsor::shell
