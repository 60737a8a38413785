// Names and limits of the recovery copies kept for unsaved documents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tamsor::app {

inline constexpr std::string_view kRecoveryFolder = ".tamsor-recovery";
/// Texts longer than this many bytes get no recovery copy.
inline constexpr std::size_t kMaxRecoveryBytes = 2097152;

/// The bytes whose digest named a document's copy in earlier versions: path, "|", title. Two
/// editors on one file, or an editor and the kept copy of one that crashed, shared that name;
/// such copies are still found and offered (by their metadata, like any other).
std::string RecoveryKey(std::string_view path, std::string_view title);

/// The bytes whose digest names the copy of one tab of one running editor: the editor's
/// instance id and the tab's number within that editor. No other editor, and no copy kept
/// from an earlier run, can come to the same name, and a tab keeps its name through Save As.
std::string TabRecoveryKey(std::string_view owner, std::uint64_t tabNumber);

/// The file name of a copy from the SHA-256 digest of its key: the first 8 bytes as 16
/// lower-case hex digits, then ".txt".
std::string RecoveryFileName(std::span<const unsigned char> digest);

/// Whether a recovery copy is written for a document in this state.
bool WantsRecovery(bool dirty, std::size_t textBytes);
/// The check before reading a view's text for a copy: false when `utf16Units` units are sure
/// to be over the copy's limit in UTF-8 (a unit is never less than one byte).
bool RecoveryMayFit(std::size_t utf16Units);

/// What is kept beside a recovery copy so that it can be offered again: the document's place
/// and form, when the copy was written and by which running editor.
struct RecoveryMeta {
    std::string path;  ///< empty for a document never saved
    std::string title;
    std::string encoding;  ///< as the footer names it, e.g. "Shift-JIS"
    std::string newline;   ///< "CRLF", "CR" or "LF"
    std::string time;      ///< RFC 3339, local time with its offset
    std::string owner;     ///< the writing editor's instance id
};

/// The metadata file beside a copy: "0123456789abcdef.txt" -> "0123456789abcdef.meta".
std::string RecoveryMetaName(std::string_view copyName);
/// Whether a file name is a copy's: 16 lower-case hex digits and ".txt".
bool IsRecoveryCopyName(std::string_view name);
/// The lock file a running editor holds in the recovery folder: owner + ".lock".
std::string InstanceLockName(std::string_view owner);

/// The metadata as a small UTF-8 text: a first line naming the format, then one "key=value"
/// line per field; a line break or backslash inside a value is escaped.
std::string FormatRecoveryMeta(const RecoveryMeta& meta);
/// Reads FormatRecoveryMeta's text back; anything else (another format, a missing field, a
/// broken escape) is an error, and the copy is then offered by its file name alone.
Result<RecoveryMeta> ParseRecoveryMeta(std::string_view text);

/// A copy the editor can offer at its start.
struct RecoveryOffer {
    std::string copyName;
    std::uint64_t size = 0;
    /// Missing when the metadata is missing or broken.
    std::optional<RecoveryMeta> meta;
};

/// Where a recovered document opens. Its own path, so that a save writes it home; but when
/// that file is already open in a tab, a new document never saved beside it, its title marked
/// as recovered, so that neither text is lost (the user compares and saves one of them).
struct RecoveredPlace {
    std::string path;
    std::string title;
};
inline constexpr std::string_view kRecoveredMark = " (復元)";
RecoveredPlace PlaceRecovered(std::string_view path, std::string_view title, bool fileOpen);

/// The copies to offer from a listing of the recovery folder: every copy whose owner is not a
/// running editor (a copy without readable metadata has no known owner and is offered), newest
/// first, copies without metadata last by name. `readMeta` gives a metadata file's text (no
/// value when it cannot be read); `ownerRunning` says whether an instance id is alive.
std::vector<RecoveryOffer> RecoveryOffers(
    const std::vector<std::pair<std::string, std::uint64_t>>& files,
    const std::function<std::optional<std::string>(const std::string& metaName)>& readMeta,
    const std::function<bool(const std::string& owner)>& ownerRunning);

}  // namespace tamsor::app
