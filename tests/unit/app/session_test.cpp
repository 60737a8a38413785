/*
 * Checks how a session's tabs and recent files survive being written as JSON text, read back and
 * applied to files that may have changed. FormatSession and ParseSession are tested as a pair,
 * with the encoding check passed in as a function so that a test decides which names are known.
 * The recent list takes its file identities from a fake disk in the same way, so no real file is
 * touched. The rest covers the stack of closed tabs, the caret and scroll place a reopened file
 * gets, and the messages about missing files.
 */
#include "app/session.h"

#include <gtest/gtest.h>

#include <map>

namespace tamsor::app {
namespace {

// Accepts every name, for the tests in which no encoding should be reset.
bool AnyEncoding(std::string_view) {
    return true;
}

// Knows three names only, so that "KOI8-R" in a session file counts as unknown.
bool SomeEncodings(std::string_view name) {
    return name == "UTF-8" || name == "Shift-JIS" || name == "EUC-JP";
}

// The returned function owns the map, so it can outlive the call that built it. A path not in the
// map gives an error, which is how a test stands for a file that is gone.
Identify FakeDisk(std::map<std::string, platform::FileIdentity> files) {
    return [files = std::move(files)](const std::string& path) -> Result<platform::FileIdentity> {
        const auto it = files.find(path);
        if (it == files.end()) return Error("open " + path + ": not found");
        return it->second;
    };
}

// Caret and anchor are set to the same position, which means no selection. A test that wants one
// changes the anchor afterwards.
SessionTab Tab(std::string path, SessionView view = SessionView::Source, long long caret = 0) {
    SessionTab t;
    t.path = std::move(path);
    t.view = view;
    t.caret = t.anchor = caret;
    return t;
}

TEST(SessionFile, WrittenAndReadBackWithAwkwardPaths) {
    Session s;
    // 3 + 300 + 1 + 200 = 504 characters, well past the classic Windows path limit of 260.
    const std::string longPath = "C:\\" + std::string(300, 'd') + "\\" + std::string(200, 'f');
    SessionTab jp = Tab("C:\\ユーザー\\メモ 日本語.txt", SessionView::Table, 3);
    jp.encoding = "Shift-JIS";
    jp.caretLine = 2;
    jp.firstLine = 1;
    // Larger than 32 bits can hold, so a size narrowed on the way out or in would fail the
    // comparison.
    jp.size = 123456789012ULL;
    jp.modified = -5;  // before 1970
    // The path holds a backslash followed by "tab" as well as a real tab character, and likewise
    // for "nl" and a real newline. Escaping must keep the two apart.
    SessionTab quoted =
        Tab("C:\\a \"quoted\"\\back\\\\slash\\tab\there\\nl\nx.md", SessionView::Visual, 40);
    quoted.anchor = 12;
    s.tabs = {jp, quoted, Tab(longPath), Tab("\\\\server\\share\\😀 emoji.csv")};
    s.active = 2;
    s.recent = {"C:\\ユーザー\\メモ 日本語.txt", longPath, "D:\\{brace}[bracket],comma.txt"};

    const std::string text = FormatSession(s);
    const Result<SessionRead> back = ParseSession(text, AnyEncoding);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back.value().session, s);
    EXPECT_EQ(back.value().dropped, 0);
    // The text is UTF-8 with the paths readable, not escaped.
    EXPECT_NE(text.find("メモ 日本語.txt"), std::string::npos);
    // The real tab in the quoted path must be escaped, because the parser refuses raw control
    // characters such as a tab inside a string.
    EXPECT_NE(text.find("\\u0009"), std::string::npos);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(FormatSession(back.value().session), text);
}

TEST(SessionFile, AnEmptySessionRoundTrips) {
    const Result<SessionRead> back = ParseSession(FormatSession({}), AnyEncoding);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value().session, Session{});
}

TEST(SessionFile, EscapesWrittenByOtherToolsAreRead) {
    const Result<SessionRead> back = ParseSession(
        R"({"format":"tamsor-session 1","tabs":[{"path":"C:\\\u30e1\u30e2\ud83d\ude00\/x.txt"}]})",
        AnyEncoding);
    ASSERT_TRUE(back) << back.error().message();
    ASSERT_EQ(back.value().session.tabs.size(), 1u);
    EXPECT_EQ(back.value().session.tabs[0].path, "C:\\メモ😀/x.txt");
}

// Faults in the format line or in the JSON itself fail the whole read. Some of these bad strings
// sit in tabs, where an entry that is not an object would only be dropped, so the error has to
// come from the JSON level. The last text nests 100 arrays and must be refused for its depth.
TEST(SessionFile, BrokenFilesAreErrors) {
    for (const std::string& text : std::vector<std::string>{
             "",
             "{",
             "not json",
             "[1, 2]",
             R"({"tabs": []})",                                             // no format
             R"({"format": "tamsor-session 2", "tabs": []})",               // another version
             R"({"format": "tamsor-session 1", "tabs": [] } x)",            // text after it
             R"({"format": "tamsor-session 1", "tabs": ["\ud800"]})",       // unpaired surrogate
             "{\"format\": \"tamsor-session 1\", \"tabs\": [\"a\tb\"]}",    // raw tab in a string
             "{\"format\": \"tamsor-session 1\", \"recent\": [\"\xff\"]}",  // not UTF-8
             "{\"format\": \"tamsor-session 1\", \"tabs\": [\"\\q\"]}",
             "{\"format\": \"tamsor-session 1\", \"x\": " + std::string(100, '[') +
                 std::string(100, ']') + "}",
         }) {
        EXPECT_FALSE(ParseSession(text, AnyEncoding)) << text;
    }
}

// Once the JSON and the format are good, damage is contained. An entry without a usable path is
// dropped and counted, while a bad field only falls back to its default and is not counted.
// Unknown keys such as "extra" are skipped together with their nested values.
TEST(SessionFile, BadEntriesOfAGoodFileAreDroppedAndCounted) {
    const Result<SessionRead> back = ParseSession(R"({
        "format": "tamsor-session 1",
        "active": 7,
        "tabs": [
            {"path": "C:\\a.txt", "caret": "12", "anchor": -3, "caret_line": 1.5, "view": "grid"},
            {"caret": 4},
            {"path": ""},
            "C:\\b.txt",
            {"path": "C:\\c.csv", "view": "table", "caret": 2, "anchor": 2, "encoding": "KOI8-R"},
            {"path": "C:\\d.md", "view": "visual", "encoding": "EUC-JP", "extra": [1, {"x": null}]}
        ],
        "recent": ["C:\\a.txt", 5, "", "C:\\c.csv"]
    })",
                                                  SomeEncodings);
    ASSERT_TRUE(back) << back.error().message();
    const SessionRead& r = back.value();
    EXPECT_EQ(r.dropped, 5);  // three tabs, two recent entries
    ASSERT_EQ(r.session.tabs.size(), 3u);
    // Bad fields take their defaults.
    EXPECT_EQ(r.session.tabs[0], Tab("C:\\a.txt"));
    // The caret and view of this tab are kept although its encoding is not known.
    SessionTab c = Tab("C:\\c.csv", SessionView::Table, 2);
    EXPECT_EQ(r.session.tabs[1], c);  // an unknown encoding reads as not chosen
    EXPECT_EQ(r.session.tabs[2].encoding, "EUC-JP");
    EXPECT_EQ(r.session.tabs[2].view, SessionView::Visual);
    // The file says 7 but only three tabs are left, so the first one becomes active.
    EXPECT_EQ(r.session.active, 0);  // outside the tabs
    EXPECT_EQ(r.session.recent, (std::vector<std::string>{"C:\\a.txt", "C:\\c.csv"}));
}

TEST(SessionFile, MoreThanSixteenRecentEntriesKeepTheFirst) {
    Session s;
    for (int i = 0; i < 20; ++i) s.recent.push_back("C:\\f" + std::to_string(i));
    const Result<SessionRead> back = ParseSession(FormatSession(s), AnyEncoding);
    ASSERT_TRUE(back);
    ASSERT_EQ(back.value().session.recent.size(), kMaxRecentFiles);
    EXPECT_EQ(back.value().session.recent.front(), "C:\\f0");
    EXPECT_EQ(back.value().session.recent.back(), "C:\\f15");
}

TEST(RecentFiles, NewestFirstOneEntryPerFileAtMostSixteen) {
    // The long and the short name share the identity {1, 2}, so they count as one file.
    const Identify disk = FakeDisk({{"C:\\d\\a.txt", {1, 1}},
                                    {"C:\\d\\LONGNA~1.TXT", {1, 2}},
                                    {"C:\\d\\longname.txt", {1, 2}},
                                    {"C:\\d\\b.txt", {1, 3}}});
    std::vector<std::string> recent;
    NoteRecent(recent, "C:\\d\\a.txt", disk);
    NoteRecent(recent, "C:\\d\\longname.txt", disk);
    NoteRecent(recent, "C:\\d\\b.txt", disk);
    EXPECT_EQ(recent,
              (std::vector<std::string>{"C:\\d\\b.txt", "C:\\d\\longname.txt", "C:\\d\\a.txt"}));
    // Another spelling of a listed file moves it to the top under the new spelling.
    NoteRecent(recent, "C:\\d\\LONGNA~1.TXT", disk);
    // The old spelling is replaced and not kept beside the new one, so the list stays at three
    // entries.
    EXPECT_EQ(recent,
              (std::vector<std::string>{"C:\\d\\LONGNA~1.TXT", "C:\\d\\b.txt", "C:\\d\\a.txt"}));
    // Files that are gone match by their spelling, letter case aside.
    NoteRecent(recent, "C:\\gone\\X.txt", disk);
    NoteRecent(recent, "c:\\GONE\\x.TXT", disk);
    EXPECT_EQ(recent.front(), "c:\\GONE\\x.TXT");
    // Four and not five: the second gone path replaced the first.
    EXPECT_EQ(recent.size(), 4u);
    // A gone file never matches an existing one of a similar name.
    EXPECT_FALSE(SameRecentFile("C:\\d\\A.txt", "C:\\d\\b.txt", disk));
    // An empty path, as an unsaved document has, is not recorded.
    NoteRecent(recent, "", disk);
    EXPECT_EQ(recent.size(), 4u);

    // Twenty new paths push out the four older entries and then the first four of their own, which
    // leaves 19 down to 4.
    for (int i = 0; i < 20; ++i) NoteRecent(recent, "C:\\n\\" + std::to_string(i), disk);
    ASSERT_EQ(recent.size(), kMaxRecentFiles);
    EXPECT_EQ(recent.front(), "C:\\n\\19");
    EXPECT_EQ(recent.back(), "C:\\n\\4");

    // Forgetting matches like noting does: the file is not on the disk, so letter case is ignored.
    ForgetRecent(recent, "c:\\N\\19", disk);
    EXPECT_EQ(recent.front(), "C:\\n\\18");
}

// Pushing past the limit drops the oldest entry, so of 0 to 19 the tabs 19 down to 4 remain. An
// empty stack pops no value, which the caller has to check.
TEST(ClosedTabs, LastClosedFirstAndAtMostSixteen) {
    ClosedTabs closed;
    EXPECT_FALSE(closed.pop());
    for (int i = 0; i < 20; ++i) closed.push({i, Tab("C:\\" + std::to_string(i))});
    EXPECT_EQ(closed.size(), kMaxClosedTabs);
    for (int i = 19; i >= 4; --i) {
        const auto t = closed.pop();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->index, i);
        EXPECT_EQ(t->tab.path, "C:\\" + std::to_string(i));
    }
    EXPECT_TRUE(closed.empty());

    // Back at the old place, or at the end when fewer tabs are open now.
    EXPECT_EQ(ReopenIndex(1, 3), 1);
    // The index is held between 0 and the number of open tabs. The number itself is allowed, since
    // it means appending.
    EXPECT_EQ(ReopenIndex(5, 3), 3);
    EXPECT_EQ(ReopenIndex(-1, 3), 0);
    EXPECT_EQ(ReopenIndex(0, 0), 0);
}

TEST(RestoredPlace, AnUnchangedFileGetsItsSelectionAChangedOneItsLine) {
    // Lines end with \r and positions count UTF-16 units, so the emoji takes two. The lines start
    // at 0, 4, 8, 9 and 16, the third one being empty. Positions and lines past the end count as
    // the last line.
    const std::u16string text = u"one\rtwo\r\rfour😀\rfive";
    EXPECT_EQ(LineOfPosition(text, 0), 0);
    EXPECT_EQ(LineOfPosition(text, 4), 1);
    EXPECT_EQ(LineOfPosition(text, 9), 3);
    EXPECT_EQ(LineOfPosition(text, 999), 4);
    EXPECT_EQ(LineStart(text, 3), 9);
    EXPECT_EQ(LineStart(text, 4), 16);
    EXPECT_EQ(LineStart(text, 9), 16);

    SessionTab t = Tab("C:\\a.txt");
    t.caret = 11;
    t.anchor = 5;
    t.caretLine = 3;
    t.firstLine = 2;
    struct Case {
        const char* what;
        bool unchanged;
        std::u16string text;
        RestoredPlace want;
    } cases[] = {
        {"unchanged", true, text, {11, 5, 2}},
        {"changed", false, u"a\rb\rc\rd\re", {6, 6, 2}},
        {"changed and shorter", false, u"a\rb", {2, 2, 1}},
        {"unchanged but cut short", true, u"one", {3, 3, 0}},
        {"emptied", false, u"", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RestoredPlace p = PlaceToRestore(t, c.unchanged, c.text);
        EXPECT_EQ(p.caret, c.want.caret) << c.what;
        EXPECT_EQ(p.anchor, c.want.anchor) << c.what;
        EXPECT_EQ(p.firstLine, c.want.firstLine) << c.what;
    }

    platform::FileStamp now;
    now.size = 10;
    now.modified = 99;
    t.size = 10;
    t.modified = 99;
    EXPECT_TRUE(SameStamp(t, now));
    now.modified = 100;
    // The size still agrees, so a different modification time alone must mark the file as changed.
    EXPECT_FALSE(SameStamp(t, now));
}

TEST(SessionMessages, TheFootersNoteCountsTheFiles) {
    EXPECT_EQ(MissingFilesNote(2), "2 個のファイルが見つかりませんでした");
    // Only the path is checked in these two messages, so their wording may change freely.
    EXPECT_NE(MissingRecentMessage("C:\\x.txt").find("C:\\x.txt"), std::string::npos);
    EXPECT_NE(BrokenSessionMessage("C:\\s.json.broken", "why").find("C:\\s.json.broken"),
              std::string::npos);
}

}  // namespace
}  // namespace tamsor::app
