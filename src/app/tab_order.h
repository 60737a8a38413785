// Which tab is shown after one closes.
#pragma once

namespace tamsor::app {

/// The index of the tab to show after tab `closed` was removed, leaving `remaining` tabs, when
/// tab `active` was shown before: the same tab when another one closed (its index moves down
/// when the closed tab was before it), else the tab that took the closed one's place, or the
/// new last one. -1 when no tab remains.
int ActiveAfterClose(int active, int closed, int remaining);

}  // namespace tamsor::app
