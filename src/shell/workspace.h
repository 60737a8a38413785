// What every feature of the shell shares (`Workspace`): the main window, the settings, the tabs
// and the editor font; and the events through which features hear what happens to them, each
// told once to every feature that listens (`WorkspaceListener`). It names no feature.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "shell/handles.h"
#include "shell/tab.h"

namespace tamsor::shell {

/// What a feature hears of the workspace; each feature overrides what it needs.
class WorkspaceListener {
public:
    /// A tab's three views were made (before its text is put in): subclasses go on them.
    virtual void tabCreated(Tab&) {}
    /// The theme (light or dark) changed; every tab has its new colours already.
    virtual void themeChanged() {}
    /// The editor font was made anew (face, size or quality): told before the tabs' views take
    /// it, so that the table view's grid font is new by then.
    virtual void fontsChanged() {}
    /// The zoom changed from `oldZoom` to the settings' zoom; the tabs' text views have it.
    virtual void zoomChanged(int /*oldZoom*/) {}

protected:
    WorkspaceListener() = default;
    ~WorkspaceListener() = default;
    WorkspaceListener(const WorkspaceListener&) = default;
    WorkspaceListener& operator=(const WorkspaceListener&) = default;
};

struct Workspace {
    HWND hwnd = nullptr;    ///< the main window
    HWND tabCtl = nullptr;  ///< hidden tab control, one item per tab (the chrome draws the strip)
    settings::Settings settings;
    std::string settingsPath;
    std::vector<std::unique_ptr<Tab>> tabs;
    int active = -1;  ///< index into `tabs`; outside it means no active tab
    UniqueFont editorFont;
    /// Set while the shell itself puts text into a view: changes do not mark the document.
    bool suppressChange = false;
    /// Set while a formatting pass runs outside the undo history: change and selection
    /// notifications are ignored.
    bool formatting = false;
    /// A save is in progress; a nested save is refused.
    bool saving = false;
    /// The child that had the keyboard focus when the main window was last deactivated.
    HWND focusBeforeDeactivation = nullptr;

    /// The active tab, or none when `active` lies outside `tabs`.
    Tab* activeTab();

    /// Adds a listener; listeners hear each event in the order they were added.
    void listen(WorkspaceListener& l) { listeners_.push_back(&l); }
    void announceTabCreated(Tab& t);
    void announceThemeChanged();
    void announceFontsChanged();
    void announceZoomChanged(int oldZoom);

private:
    std::vector<WorkspaceListener*> listeners_;
};

}  // namespace tamsor::shell
