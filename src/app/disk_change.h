// Noticing that another program changed an open file, and what the editor does about it.
//
// The editor remembers the file's stamp (size, last write time, identity) when it reads or
// writes the file. A stamp that differs later means another program wrote the file. An equal
// stamp is trusted only when the file's time lies clearly before the moment the stamp was taken:
// a file written again within the time stamp's resolution (two seconds on FAT, coarser on some
// shares) can keep its size and time, so such a stamp is "unsure" and the caller compares the
// bytes.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace tamsor::app {

/// How long after a file's last write time its stamp still cannot be trusted alone.
inline constexpr std::int64_t kStampResolutionNs = 2'000'000'000;

/// What the editor knows of a tab's file.
struct DiskState {
    /// The stamp when the file was read or written; nothing when no file stood there.
    std::optional<platform::FileStamp> known;
    /// The clock (nanoseconds since 1970) when `known` was taken.
    std::int64_t takenAt = 0;
    /// A change the user chose to keep the edits over: not asked about again.
    std::optional<platform::FileStamp> dismissed;
};

enum class DiskChange {
    Same,     ///< nobody wrote the file since
    Changed,  ///< another program wrote, replaced or created it
    Gone,     ///< the file was deleted or moved away
    Unsure,   ///< the stamp is the same but too fresh to tell: compare the bytes
};

/// Compares the stamp now with what the editor knows.
DiskChange CompareStamp(const DiskState& state, const std::optional<platform::FileStamp>& now);

/// Whether a save of the file goes ahead or first asks to overwrite another program's change.
/// A deleted file is simply written again.
enum class SaveCheck { Proceed, AskOverwrite };
SaveCheck BeforeSave(DiskChange change);

/// What the editor does about a tab's file when it is activated.
enum class ActivateAction {
    Nothing,
    ReloadQuietly,  ///< unmodified: show the file as it is now
    AskReload,      ///< modified: reload (losing the edits) or keep the edits
};
ActivateAction OnActivate(DiskChange change, bool modified, const DiskState& state,
                          const std::optional<platform::FileStamp>& now);

}  // namespace tamsor::app
