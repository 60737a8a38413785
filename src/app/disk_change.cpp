// Noticing files changed by other programs.
#include "app/disk_change.h"

namespace tamsor::app {

// Checks run from missing knowledge to weaker evidence; only a stamp that is equal and old enough
// gives Same.
DiskChange CompareStamp(const DiskState& state, const std::optional<platform::FileStamp>& now) {
    // A file that appears where none was known counts as Changed, so BeforeSave asks before
    // overwriting it.
    if (!state.known) return now ? DiskChange::Changed : DiskChange::Same;
    if (!now) return DiskChange::Gone;
    if (*now != *state.known) return DiskChange::Changed;
    // Taken at 10 s, a file written at 8.5 s is Unsure, one written at exactly 8 s is Same.
    if (now->modified > state.takenAt - kStampResolutionNs) return DiskChange::Unsure;
    return DiskChange::Same;
}

SaveCheck BeforeSave(DiskChange change) {
    return change == DiskChange::Changed ? SaveCheck::AskOverwrite : SaveCheck::Proceed;
}

ActivateAction OnActivate(DiskChange change, bool modified, const DiskState& state,
                          const std::optional<platform::FileStamp>& now) {
    if (change != DiskChange::Changed || !now) return ActivateAction::Nothing;
    if (!modified) return ActivateAction::ReloadQuietly;
    // The dismissal covers one stamp only; a further write gives another stamp and asks again.
    if (state.dismissed && *state.dismissed == *now) return ActivateAction::Nothing;
    return ActivateAction::AskReload;
}

}  // namespace tamsor::app
