// Command dispatch: every command id of the menus, the find-bar buttons and the pop-up menus.
#include "shell/commands.h"

#include "commands/menus.h"
#include "shell/about.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/menus.h"
#include "shell/richedit.h"
#include "shell/settings_file.h"
#include "shell/tabs.h"
#include "shell/window.h"

namespace tamsor::shell {
namespace {

using commands::Action;

// The setting changes first, because applyWrap is handed only the control and not the new value.
// Every open tab is switched, not just the active one.
void toggleWrap() {
    theApp.settings.wrap = !theApp.settings.wrap;
    for (auto& t : theApp.tabs) applyWrap(t->edit);
    // Rows and lines part or meet again: the gutter's numbers and the footer's line follow now.
    theApp.gutter.repaint();
    theApp.chrome.invalidate();
    saveSettings();
}

// The announcement must follow the change of settings.dark: listeners such as Chrome::themeChanged
// read the setting to choose their colours. Announcing first would leave them in the old theme.
void toggleTheme() {
    theApp.settings.dark = !theApp.settings.dark;
    for (auto& t : theApp.tabs) applyTheme(*t);
    setDarkCaption();
    theApp.announceThemeChanged();
    saveSettings();
}

}  // namespace

// The single entry point for commands, reached from clicks on the chrome as well as from itself.
// An id carries an action and a value; the value matters only to actions with a parameter, such as
// a zoom step, a font size or a list index.
void appCommand(commands::CommandId id) {
    const auto [action, value] = commands::DecodeCommand(id);
    Tab* t = theApp.activeTab();
    // The one null check for all cases below. Those that use t without a test rely on NeedsTab
    // being true for their action, so a new case that touches the tab must be covered there too.
    if (commands::NeedsTab(action) && !t) return;
    switch (action) {
        case Action::None:
            break;
        case Action::NewTab:
            newTab("", "");
            break;
        case Action::Open: {
            const std::string path = chooseFile(false, "");
            // An empty path means that there is nothing to open.
            if (!path.empty()) openPath(path);
            break;
        }
        case Action::Save:
            saveCurrent(false);
            break;
        case Action::SaveAs:
            saveCurrent(true);
            break;
        case Action::CloseTab:
            closeTab(theApp.active);
            break;
        case Action::ReopenClosedTab:
            theApp.session.reopenClosed();
            break;
        case Action::ToggleRestoreSession:
            theApp.session.toggleRestore();
            break;
        case Action::RecentFile:
            theApp.session.openRecent(value);
            break;
        case Action::Exit:
            // Posted rather than sent, so this command returns before the window starts to close.
            // Closing then takes the same WM_CLOSE route as the window's own close button.
            PostMessageW(theApp.hwnd, WM_CLOSE, 0, 0);
            break;
        case Action::Undo:
            // The editing commands act on documentView(), the same control whose caret position
            // the footer shows.
            undo(t->documentView());
            break;
        case Action::Redo:
            redo(t->documentView());
            break;
        case Action::Cut:
            cut(t->documentView());
            break;
        case Action::Copy:
            copy(t->documentView());
            break;
        case Action::Paste:
            paste(t->documentView());
            break;
        case Action::SelectAll:
            selectAll(t->documentView());
            break;
        case Action::ShowFind:
            theApp.findBar.show(false);
            break;
        case Action::ShowReplace:
            theApp.findBar.show(true);
            break;
        case Action::FindNext:
            theApp.findBar.findNext(false);
            break;
        case Action::FindPrevious:
            theApp.findBar.findNext(true);
            break;
        case Action::ReplaceOne:
            theApp.findBar.replaceSelection();
            break;
        case Action::ReplaceAll:
            theApp.findBar.replaceAll();
            break;
        case Action::HideFind:
            theApp.findBar.hide();
            break;
        case Action::FindOption:
            theApp.findBar.toggleOption(value);
            break;
        case Action::GoToLine:
            theApp.findBar.showGoto();
            break;
        case Action::GoToLineJump:
            theApp.findBar.goToLine();
            break;
        case Action::FindInFiles:
            theApp.findInFiles.show();
            break;
        case Action::CellNext:
            theApp.tableView.nextCell();
            break;
        case Action::CellCommit:
            theApp.tableView.commitCell();
            break;
        case Action::CellCancel:
            theApp.tableView.cancelCell();
            break;
        case Action::AIRun:
            theApp.aiPanel.execute();
            break;
        case Action::FormatApply:
            (void)theApp.formatWindow.apply();
            break;
        case Action::FormatClose:
            theApp.formatWindow.close();
            break;
        case Action::ToggleTable:
            theApp.tableView.toggle();
            break;
        case Action::Format:
            theApp.formatWindow.formatCurrent();
            break;
        case Action::ToggleVisual:
            theApp.visualView.toggle();
            break;
        case Action::ViewToggle:
            // Dispatches again with the command that belongs to the document's language, so the
            // tab check and the decoding apply to it as to any other command.
            appCommand(commands::ViewToggleCommand(t->d->Language));
            break;
        case Action::NextTab:
        case Action::PreviousTab: {
            const int n = static_cast<int>(theApp.tabs.size());
            // Going back is written as n - 1 steps forward, because % gives a negative result for
            // a negative operand. With 5 tabs, back from 0 is (0 + 4) % 5 = 4, and forward from 4
            // is (4 + 1) % 5 = 0.
            const int step = action == Action::NextTab ? 1 : n - 1;
            // Without tabs the remainder would divide by zero.
            if (n > 0) switchTab((theApp.active + step) % n);
            break;
        }
        case Action::ToggleWrap:
            toggleWrap();
            break;
        case Action::ToggleTheme:
            toggleTheme();
            break;
        case Action::ToggleKeys:
            toggleKeys();
            break;
        case Action::ShowAIPanel:
            theApp.aiPanel.show();
            break;
        case Action::FontMenu:
            showFontMenu();
            break;
        case Action::Help:
            showHelp();
            break;
        case Action::KeyBindings:
            theApp.keyBindingEditor.showKeybindings();
            break;
        case Action::About:
            showAbout();
            break;
        case Action::ZoomBy:
            zoomBy(value);
            break;
        case Action::ZoomTo:
            setZoom(value);
            break;
        case Action::Language:
            languageCommand(*t, value);
            break;
        case Action::TabFontSize:
            theApp.settings.tabFontSize = value;
            theApp.chrome.rebuildFonts();
            // The height of the tab strip follows its font size, so the windows below it have to
            // move.
            layout();
            saveSettings();
            break;
        case Action::FooterFontSize:
            theApp.settings.footerFontSize = value;
            theApp.chrome.rebuildFonts();
            // The footer's height follows its font size in the same way, which changes the room
            // left above it.
            layout();
            saveSettings();
            break;
        case Action::FontQuality:
            // Stored before the rebuilds, since createUIFont reads the quality from the settings.
            // The sizes stay the same, so no new layout is asked for.
            theApp.settings.fontQuality = value;
            theApp.chrome.rebuildUIFont();
            fontApply();
            theApp.chrome.rebuildFonts();
            saveSettings();
            break;
        case Action::LineHeight:
            theApp.settings.lineHeight = value;
            for (auto& tab : theApp.tabs) applyLineHeight(tab->edit);
            // Line height moves the rows of text, and the gutter's numbers have to stay beside
            // them.
            theApp.gutter.repaint();
            saveSettings();
            break;
        case Action::Newline:
            newlineCommand(*t, value);
            break;
        case Action::ReopenAs:
            reopenAsCommand(*t, value);
            break;
        case Action::ConvertTo:
            convertToCommand(*t, value);
            break;
        case Action::FontFace:
            // The value is an index into kFontFaces, so the command ids and the order of that
            // table must stay in step. The settings keep the name and not the index.
            theApp.settings.fontFace =
                std::string(commands::kFontFaces[static_cast<std::size_t>(value)]);
            fontApply();
            saveSettings();
            break;
    }
}

}  // namespace tamsor::shell
