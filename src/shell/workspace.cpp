// The workspace's events, told to the listeners in the order they were added.
#include "shell/workspace.h"

namespace tamsor::shell {

Tab* Workspace::activeTab() {
    if (active < 0 || active >= static_cast<int>(tabs.size())) return nullptr;
    return tabs[static_cast<std::size_t>(active)].get();
}

void Workspace::announceTabCreated(Tab& t) {
    for (WorkspaceListener* l : listeners_) l->tabCreated(t);
}

void Workspace::announceThemeChanged() {
    for (WorkspaceListener* l : listeners_) l->themeChanged();
}

void Workspace::announceFontsChanged() {
    for (WorkspaceListener* l : listeners_) l->fontsChanged();
}

void Workspace::announceZoomChanged(int oldZoom) {
    for (WorkspaceListener* l : listeners_) l->zoomChanged(oldZoom);
}

}  // namespace tamsor::shell
