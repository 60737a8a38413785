// Tabs and the file commands on them: open, new, switch, change tracking, close, save.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"

namespace tamsor::shell {

struct Tab;

/// Creates a tab with its views and makes it active; an empty title becomes "Untitled-N".
void newTab(std::string_view text, std::string_view title);
/// A new tab for text that exists nowhere on disk (an AI answer): marked unsaved from the
/// start, so that closing it asks and the recovery copies keep it.
void newUnsavedTab(std::string_view text, std::string_view title);
/// Replaces a tab's whole text with one that exists nowhere on disk (the results of a search):
/// the document holds it unmodified, the caret at its start.
void setTabText(Tab& t, std::string_view text);
/// Opens a file into a new tab, or switches to the tab that already has this path.
void openPath(std::string_view path);
/// openPath without a message when the file cannot be opened; true when it is open now (in a new
/// tab, or the tab that already had it, which becomes active).
bool openPathQuietly(std::string_view path);
/// A tab for a file that is read only when the tab is first shown (a tab the session restores):
/// its title and views, at the end of the strip, not active.
Tab& addWaitingTab(const std::string& path);
/// Reads the file of such a tab into it, now the active tab and laid out: in encoding `as` when
/// given, in the table view when `table` and the file is CSV or TSV. False, with the tab left
/// empty, when the file cannot be read or shown.
bool readWaitingTab(Tab& t, std::optional<document::Encoding> as, bool table);
/// Moves a tab to another place in the strip; it becomes the active tab.
void moveTab(int from, int to);
void switchTab(int index);
void activateView(Tab& t);
void titleBar();
void updateFooter();
void updateTabTitle(Tab& t);
/// EN_CHANGE from a tab's source or visual view.
void onChanged(HWND control);
/// Brings the document's text up to date from the tab's views.
void syncTab(Tab& t);
/// A document brought back from a recovery copy.
struct RecoveredDocument {
    std::string path;  ///< where it belongs; empty for one never saved
    std::string title;
    std::string text;  ///< UTF-8 with "\n" breaks, as the copy holds it
    document::Encoding encoding = document::Encoding::UTF8;
    std::string newline = std::string(1, '\n');
    std::string copyName;  ///< the copy it came from, removed after the first save
};
/// Opens a recovered document as an unsaved tab: its path kept, so a save goes where the
/// document belonged, or, when that file is already open in a tab, as a new document beside it
/// titled as recovered (app::PlaceRecovered). None when the text cannot be shown.
Tab* openRecovered(const RecoveredDocument& r);
/// Reads the tab's file again, quietly: the text as it is on disk now, the caret on the same
/// row, the document unmodified. False (nothing changed) when the file cannot be read. With an
/// encoding the file is read as that encoding instead of the one detected.
bool reloadTab(Tab& t, std::optional<document::Encoding> as = std::nullopt);
/// Closes a tab, asking to save a dirty one; false when the user cancelled.
bool closeTab(int index);
/// Asks about every dirty tab, last to first; false when the user cancelled.
bool closeAll();
void handleDrop(HDROP drop);
/// The open or save dialog; the chosen path, or empty.
std::string chooseFile(bool save, std::string_view proposed);
/// Saves the active tab (asking for a name when it has none or for Save As); true when saved.
bool saveCurrent(bool saveAs, std::string_view to = {});
/// ":w path": writes the active document into another file as a copy (the tab keeps its file
/// and stays unsaved); an existing file only when `overwrite`. A document without a file takes
/// the name instead, and the document's own file is simply saved. `said` gets the line for the
/// footer. False when nothing was written.
bool writeCopy(std::string_view to, bool overwrite, std::string& said);

}  // namespace tamsor::shell
