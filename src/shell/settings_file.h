// The portable settings file "tamsor-editor.ini" beside the executable, read into `app` and
// written from it.
#pragma once

namespace tamsor::shell {

/// Reads `settingsPath` into `app`; a missing or unreadable file leaves the defaults.
void loadSettings();
/// Writes the whole file from `app`, in place; errors are ignored.
void saveSettings();

}  // namespace tamsor::shell
