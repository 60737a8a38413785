// Command dispatch: every command id of the menus, the find-bar buttons and the pop-up menus.
#include "shell/commands.h"

#include "commands/menus.h"
#include "shell/about.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/later.h"
#include "shell/menus.h"
#include "shell/richedit.h"
#include "shell/settings_file.h"
#include "shell/tabs.h"
#include "shell/window.h"

namespace tamsor::shell {
namespace {

using commands::Action;

// The control the edit commands go to: the visual view in visual mode, else the source view
// (also in table mode, where it is hidden).
HWND editTarget(const Tab& t) {
    return t.d->Visual ? t.visual : t.edit;
}

void toggleWrap() {
    app.wrap = !app.wrap;
    for (auto& t : app.tabs) applyWrap(t->edit);
    saveSettings();
}

void toggleTheme() {
    app.dark = !app.dark;
    for (auto& t : app.tabs) applyTheme(*t);
    setDarkCaption();
    refreshChromeTheme();
    gutterRepaint();
    aiRefreshTheme();
    kbRefreshTheme();
    saveSettings();
}

}  // namespace

void appCommand(commands::CommandId id) {
    const auto [action, value] = commands::DecodeCommand(id);
    Tab* t = activeTab();
    if (commands::NeedsTab(action) && !t) return;
    switch (action) {
        case Action::None:
            break;
        case Action::NewTab:
            newTab("", "");
            break;
        case Action::Open: {
            const std::string path = chooseFile(false, "");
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
            closeTab(app.active);
            break;
        case Action::Exit:
            PostMessageW(app.hwnd, WM_CLOSE, 0, 0);
            break;
        case Action::Undo:
            undo(editTarget(*t));
            break;
        case Action::Redo:
            redo(editTarget(*t));
            break;
        case Action::Cut:
            cut(editTarget(*t));
            break;
        case Action::Copy:
            copy(editTarget(*t));
            break;
        case Action::Paste:
            paste(editTarget(*t));
            break;
        case Action::SelectAll:
            selectAll(editTarget(*t));
            break;
        case Action::ShowFind:
            findBar(false);
            break;
        case Action::ShowReplace:
            findBar(true);
            break;
        case Action::FindNext:
            findNext(false);
            break;
        case Action::ReplaceOne:
            replaceSelection();
            break;
        case Action::ReplaceAll:
            replaceAll();
            break;
        case Action::HideFind:
            findBarHide();
            break;
        case Action::ToggleTable:
            toggleTable();
            break;
        case Action::Format:
            formatCurrent();
            break;
        case Action::ToggleVisual:
            toggleMarkdown();
            break;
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
            showAI();
            break;
        case Action::FontMenu:
            showFontMenu();
            break;
        case Action::Help:
            showHelp();
            break;
        case Action::KeyBindings:
            showKeybindings();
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
            app.tabFontSize = value;
            rebuildChromeFonts();
            layout();
            saveSettings();
            break;
        case Action::FooterFontSize:
            app.footerFontSize = value;
            rebuildChromeFonts();
            layout();
            saveSettings();
            break;
        case Action::FontQuality:
            app.fontQuality = value;
            rebuildChromeUIFont();
            fontApply();
            rebuildChromeFonts();
            saveSettings();
            break;
        case Action::LineHeight:
            app.lineHeight = value;
            for (auto& tab : app.tabs) applyLineHeight(tab->edit);
            gutterRepaint();
            saveSettings();
            break;
        case Action::Newline:
            newlineCommand(*t, value);
            break;
        case Action::FontFace:
            app.fontFace = std::string(commands::kFontFaces[static_cast<std::size_t>(value)]);
            fontApply();
            saveSettings();
            break;
    }
}

}  // namespace tamsor::shell
