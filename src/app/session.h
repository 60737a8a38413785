// The session file "tamsor-session.json" beside the executable: the tabs with a path and their
// places and views, which one was active, the recent files; and the rules around it (the recent
// list's order and identity, the stack of closed tabs, where a caret goes back to).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/same_file.h"
#include "base/error.h"
#include "platform/platform.h"

namespace tamsor::app {

inline constexpr std::string_view kSessionFileName = "tamsor-session.json";
/// A session file that cannot be read is renamed with this suffix and a new one started.
inline constexpr std::string_view kBrokenSuffix = ".broken";
/// The footer's note after a start that put a broken session file aside.
inline constexpr std::string_view kBrokenSessionNote =
    "セッションファイルを読み込めませんでした（.broken に移しました）";
/// The footer's note after a start that could not read the session file (another program held
/// it): the file is kept as it is and this run does not write it.
inline constexpr std::string_view kUnreadableSessionNote =
    "セッションファイルを開けないため今回は保存しません";
/// The first member of the file: what it is and which version of it.
inline constexpr std::string_view kSessionFormat = "tamsor-session 1";
inline constexpr std::size_t kMaxRecentFiles = 16;
inline constexpr std::size_t kMaxClosedTabs = 16;

/// Which of its views a tab shows.
enum class SessionView { Source, Table, Visual };

/// "source", "table", "visual".
std::string_view SessionViewName(SessionView v);

/// One tab with a file behind it, and where the user was in it.
struct SessionTab {
    std::string path;
    /// The encoding the user chose, by the document layer's name; empty when none was chosen.
    std::string encoding;
    SessionView view = SessionView::Source;
    /// The selection in the shown text view, in the control's units (UTF-16, one unit per line
    /// break); in the table view the caret is the selected row and the anchor equals it.
    long long caret = 0;
    long long anchor = 0;
    /// The caret's line from 0 (hard lines: a wrapped line is one line).
    long long caretLine = 0;
    /// The first line the view showed.
    long long firstLine = 0;
    /// The file as it was when the place was taken: a file changed since keeps only the line.
    std::uint64_t size = 0;
    std::int64_t modified = 0;

    friend bool operator==(const SessionTab&, const SessionTab&) = default;
};

struct Session {
    std::vector<SessionTab> tabs;
    /// Index into tabs of the active tab (0 when there are none).
    int active = 0;
    /// The recent files, newest first, at most kMaxRecentFiles.
    std::vector<std::string> recent;

    friend bool operator==(const Session&, const Session&) = default;
};

/// The file's text: UTF-8 JSON, one member per line at the top, "\n" line ends.
std::string FormatSession(const Session& s);

/// What reading a session file gave.
struct SessionRead {
    Session session;
    /// Entries that could not be taken (a tab without a path, a recent entry that is not a
    /// text, ...): the rest of the file is used.
    int dropped = 0;
};

/// Whether an encoding name is one the document layer knows; unknown names read as "not chosen".
using KnownEncoding = std::function<bool(std::string_view name)>;

/// Reads the file's text. Not JSON, not an object, or another format: an error (the file is
/// broken and is kept aside). Bad entries inside a good file are dropped and counted; a bad
/// field of a tab takes its default; an active index outside the tabs becomes 0; more than
/// kMaxRecentFiles recent entries keep the first ones.
Result<SessionRead> ParseSession(std::string_view text, const KnownEncoding& knownEncoding);

/// The recent list after `path` was opened or saved: it comes first, any other spelling of the
/// same file goes (the system's file identity decides; paths it cannot identify match when they
/// are equal ignoring ASCII letter case, as Windows paths are), and the list keeps
/// kMaxRecentFiles entries. An empty path changes nothing.
void NoteRecent(std::vector<std::string>& recent, const std::string& path,
                const Identify& identify = platform::IdentifyFile);

/// Removes every entry naming the same file as `path` (the same rule).
void ForgetRecent(std::vector<std::string>& recent, const std::string& path,
                  const Identify& identify = platform::IdentifyFile);

/// Whether two paths name one file by NoteRecent's rule.
bool SameRecentFile(const std::string& a, const std::string& b, const Identify& identify);

/// A closed tab: where it stood in the strip and its place in the file.
struct ClosedTab {
    int index = 0;
    SessionTab tab;
    friend bool operator==(const ClosedTab&, const ClosedTab&) = default;
};

/// The tabs closed last, newest on top, at most kMaxClosedTabs (the oldest goes).
class ClosedTabs {
public:
    void push(ClosedTab t);
    std::optional<ClosedTab> pop();
    bool empty() const { return stack_.empty(); }
    std::size_t size() const { return stack_.size(); }

private:
    std::vector<ClosedTab> stack_;
};

/// Where a closed tab goes back: its old index, or the end when fewer tabs are open now.
int ReopenIndex(int oldIndex, int tabCount);

/// The line of a control position in a control's text (breaks are CR), from 0.
long long LineOfPosition(std::u16string_view text, long long pos);
/// The position where a line starts (a line past the end: the start of the last line).
long long LineStart(std::u16string_view text, long long line);

/// Where the caret goes when a tab is restored.
struct RestoredPlace {
    long long caret = 0;
    long long anchor = 0;
    long long firstLine = 0;
};

/// An unchanged file gets its selection back (clamped to the text); a changed one gets the
/// caret at the start of the caret's line (the last line when the file is shorter now), with
/// no selection, and the first visible line clamped the same way.
RestoredPlace PlaceToRestore(const SessionTab& t, bool unchanged, std::u16string_view text);

/// Whether a file still is as the session saw it.
bool SameStamp(const SessionTab& t, const platform::FileStamp& now);

/// The footer's note about the files that could not be reopened: "%d
/// 個のファイルが見つかりませんでした".
std::string MissingFilesNote(int count);

/// The message when a missing recent file is chosen.
std::string MissingRecentMessage(std::string_view path);

/// The message after a broken session file was put aside.
std::string BrokenSessionMessage(std::string_view brokenPath, std::string_view reason);

}  // namespace tamsor::app
