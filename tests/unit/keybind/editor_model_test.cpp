/*
 * Tests a key binding editor through plain values, with no window opened. Maps built from the
 * application's command table are turned into list entries and detail lines, and key presses go
 * through a recorder that yields a written sequence. Apply then takes such a sequence for one
 * command and comes back with one of four outcomes seen here: saved, refused, declined or save
 * failed. A saved result carries a new map, which the next change must start from, while the map
 * passed in stays as it was. The layout tests work on pixel numbers alone, scaled by dpi.
 */
#include "keybind/editor_model.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "keybind/emacs_bindings.h"
#include "keybind_test_util.h"

namespace tamsor::keybind::editor {
namespace {

using testing::readFile;
using testing::row;
using testing::TempDir;
using testing::writeFile;
using testing::writeThroughTemporary;

// The error text is only evaluated when the expectation fails, so asking a good result for its
// message never happens here.
Map defaults() {
    Result<Map> m = Map::New(ApplicationCommands());
    EXPECT_TRUE(m.ok()) << m.error().message();
    return std::move(m).value();
}

// Gives back a changed copy and leaves m alone, so one base map can feed several variants in the
// same test. An empty keys string takes the command's key away.
Map with(const Map& m, std::string_view scope, std::string_view id, std::string_view keys) {
    Result<Map> next = m.With(row(scope, id), keys);
    EXPECT_TRUE(next.ok()) << next.error().message();
    return std::move(next).value();
}

TEST(EditorRows, EveryRowIsListedUnderExactlyOneScopeButtonInTableOrder) {
    const Map m = defaults();
    const Commands& table = *m.commands();
    std::size_t listed = 0;
    for (const ScopeEntry& s : kScopes) {
        const std::vector<const Command*> rows = RowsOf(m, s.scope);
        EXPECT_FALSE(rows.empty()) << s.scope;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->Scope, s.scope);
            // Pointers into the table, ascending: the table's order is the list's order.
            if (i > 0) {
                // Strictly ascending pointers also rule out the same row appearing twice within
                // one scope.
                EXPECT_LT(rows[i - 1], rows[i]);
            }
            // Comparing addresses only makes sense inside one array, so the rows must point into
            // the map's own table and not at copies.
            EXPECT_GE(rows[i], table.data());
            EXPECT_LT(rows[i], table.data() + table.size());
        }
        listed += rows.size();
    }
    // Falls short if some command has a scope that no button covers, since such a row is never
    // counted above.
    EXPECT_EQ(listed, table.size());
    // The Emacs button lists the Emacs rows and nothing else.
    const std::vector<const Command*> emacs = RowsOf(m, "emacs");
    const Commands emacsDefaults = DefaultBindings();
    ASSERT_EQ(emacs.size(), emacsDefaults.size());
    // The comparison with the defaults would still pass if both lists lost the same row, so the
    // number is pinned too. Adding or removing an Emacs default means changing it here.
    ASSERT_EQ(emacs.size(), 92u);
    for (std::size_t i = 0; i < emacs.size(); ++i) EXPECT_EQ(emacs[i]->ID, emacsDefaults[i].ID);
    // This scope has no rows of its own. The editor opens on the visual scope for that mode, as
    // the InitialScope cases below expect.
    EXPECT_TRUE(RowsOf(m, "visual-line").empty());
}

TEST(EditorRows, EntriesShowTheActiveSequenceOrADashForNoKey) {
    const Map base = defaults();
    const Map unbound = with(base, "emacs", "kill-line", "");
    // Written in lower case with three spaces on purpose: the entry must show the normal form,
    // Ctrl+X S, and not what was typed.
    const Map moved = with(base, "emacs", "save-buffer", "ctrl+x   s");
    struct Case {
        const Map* map;
        std::string_view scope, id;
        std::string entry;
    };
    // A tab separates the title from the keys. The write command shows the dash even in the
    // untouched map because it has no default key, and the forward-char case shows that unbinding
    // one command leaves its neighbours alone.
    const Case cases[] = {
        {&base, "emacs", "save-buffer", "保存\tCtrl+X Ctrl+S"},
        {&base, "normal", "write", "保存（:w）\t—"},
        {&base, "normal", "command-line", "コマンドライン（:）\t:"},
        {&unbound, "emacs", "kill-line", "行末までキル\t—"},
        {&unbound, "emacs", "forward-char", "一文字進む\tCtrl+F"},
        {&moved, "emacs", "save-buffer", "保存\tCtrl+X S"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListEntry(*c.map, row(c.scope, c.id)), c.entry) << c.id;
    }
    EXPECT_EQ(ShownKeys(unbound, row("emacs", "kill-line")), kNoKey);
}

// DetailLine gets the table row and no map, so a user's own binding cannot show up in it.
TEST(EditorRows, DetailLineNamesTheDefaultAsWrittenInTheTable) {
    EXPECT_EQ(DetailLine(row("emacs", "save-buffer")), "保存    ·    既定  Ctrl+X Ctrl+S");
    EXPECT_EQ(DetailLine(row("normal", "command-line")), "コマンドライン（:）    ·    既定  :");
}

TEST(EditorScopes, OpensOnTheScopeOfTheKeyboardModeAndVimMode) {
    struct Case {
        std::string_view keyMode, vimMode, scope;
    };
    // The Vim mode is ignored for Emacs, hence insert still opens the emacs scope, but it counts
    // for Windows as well as for Vim. An empty mode falls back to normal.
    const Case cases[] = {
        {"Emacs", "insert", "emacs"},     {"Vim", "normal", "normal"},
        {"Vim", "insert", "insert"},      {"Vim", "visual", "visual"},
        {"Vim", "visual-line", "visual"}, {"Vim", "visual-block", "visual"},
        {"Windows", "normal", "normal"},  {"Windows", "", "normal"},
        {"Windows", "insert", "insert"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kScopes[InitialScope(c.keyMode, c.vimMode)].scope, c.scope)
            << c.keyMode << "/" << c.vimMode;
    }
}

TEST(EditorRecorder, RecordsUpToFourNamedStrokesAndEachHeldKeyOnce) {
    struct Press {
        std::string_view stroke;
        bool repeat;
    };
    struct Case {
        std::string_view what;
        std::vector<Press> presses;
        std::string text;
        bool stillRecording;
    };
    // The repeat flag tells a held key from a new press: J held and then K gives J K, while J
    // pressed twice gives J J. A stroke without a name adds nothing and does not end the
    // recording. The fourth stroke does end it, so E is dropped.
    const Case cases[] = {
        {"two strokes", {{"Ctrl+X", false}, {"Ctrl+S", false}}, "Ctrl+X Ctrl+S", true},
        {"held key", {{"J", false}, {"J", true}, {"J", true}, {"K", false}}, "J K", true},
        {"no name (Shift alone)", {{"", false}, {"Shift+A", false}}, "Shift+A", true},
        {"fifth stroke",
         {{"A", false}, {"B", false}, {"C", false}, {"D", false}, {"E", false}},
         "A B C D",
         false},
        {"a key pressed again", {{"J", false}, {"J", false}}, "J J", true},
        {"nothing", {}, "", true},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.start();
        for (const Press& p : c.presses) r.key(p.stroke, p.repeat);
        EXPECT_EQ(r.text(), c.text) << c.what;
        EXPECT_EQ(r.recording(), c.stillRecording) << c.what;
    }
}

TEST(EditorRecorder, AfterFourStrokesFurtherKeysAreHeldBackFromTheFieldUntilReleased) {
    Recorder r;
    r.start();
    // The caller asks swallows() before handing over the key, so each stroke, the fourth included,
    // must be kept from the field while recording is still on.
    for (const std::string_view k : {"Ctrl+X", "Ctrl+K", "A", "B"}) {
        EXPECT_TRUE(r.swallows(k)) << k;
        EXPECT_TRUE(r.key(k, false));
    }
    EXPECT_FALSE(r.recording());
    EXPECT_TRUE(r.full());
    // A fifth key changes nothing and is not typed into the field; the keys that move on pass.
    EXPECT_FALSE(r.key("C", false));
    EXPECT_EQ(r.text(), "Ctrl+X Ctrl+K A B");
    const std::pair<std::string_view, bool> fifth[] = {
        {"C", true},    {"Ctrl+V", true},     {"Backspace", true}, {"Space", true},
        {"Tab", false}, {"Shift+Tab", false}, {"Enter", false},    {"Esc", false},
    };
    // Ctrl+V and Backspace are held back as well, because they would change the field without
    // typing a character.
    for (const auto& [k, held] : fifth) EXPECT_EQ(r.swallows(k), held) << k;
    // Leaving or clicking into the field makes it an ordinary field again.
    r.release();
    EXPECT_FALSE(r.full());
    EXPECT_FALSE(r.swallows("C"));
    // Releasing keeps the recorded text so that it can still be applied, whereas stop() leaves the
    // text empty, as the next test checks.
    EXPECT_EQ(r.text(), "Ctrl+X Ctrl+K A B");
    // A new recording and a stop both end the holding.
    r.start();
    for (const std::string_view k : {"A", "B", "C", "D"}) r.key(k, false);
    EXPECT_TRUE(r.full());
    r.start();
    EXPECT_FALSE(r.full());
    EXPECT_TRUE(r.recording());
    for (const std::string_view k : {"A", "B", "C", "D"}) r.key(k, false);
    r.stop();
    EXPECT_FALSE(r.full());
    EXPECT_FALSE(r.swallows("C"));
}

TEST(EditorRecorder, RecordsNothingWhenOffAndStartsAfresh) {
    Recorder r;
    EXPECT_FALSE(r.key("A", false));
    EXPECT_EQ(r.text(), "");
    r.start();
    EXPECT_TRUE(r.key("A", false));
    // The result says whether the stroke was taken, so a repeat gives false even while recording
    // is on.
    EXPECT_FALSE(r.key("A", true));
    r.start();
    EXPECT_TRUE(r.strokes().empty());
    r.key("B", false);
    EXPECT_EQ(r.text(), "B");
    r.stop();
    EXPECT_FALSE(r.recording());
    EXPECT_EQ(r.text(), "");
}

// GoogleTest builds a new fixture for every test, so the question count starts at zero each time.
class EditorApply : public ::testing::Test {
protected:
    // By default the bindings file counts as loaded and the user as agreeing, so a test only
    // spells out these two when the question matters.
    ApplyResult apply(const Map& m, std::string_view scope, std::string_view id,
                      std::string_view written, bool loadFailed = false, bool answer = true) {
        return Apply(
            m, row(scope, id), written, loadFailed,
            [this, answer] {
                ++asked;
                return answer;
            },
            path, writeThroughTemporary);
    }

    TempDir dir;
    // Initialised from dir, so it has to stay declared after it.
    std::string path = dir.file("tamsor-keybindings.json");
    int asked = 0;
};

TEST_F(EditorApply, RefusedSequencesChangeNothing) {
    writeFile(path, "{}\n");
    const Map m = defaults();
    struct Case {
        std::string_view id, written, message;
    };
    // The first two cases clash from either side and expect the two titles in the same order,
    // whichever command is being changed. Ctrl+X alone is refused because longer sequences such as
    // Ctrl+X Ctrl+S begin with it and could no longer be told apart.
    const Case cases[] = {
        {"kill-line", "Ctrl+F", "「Ctrl+F」は「一文字進む」と「行末までキル」で重複しています。"},
        {"forward-char", "Ctrl+K",
         "「Ctrl+K」は「一文字進む」と「行末までキル」で重複しています。"},
        {"kill-line", "Ctrl+X",
         "「Ctrl+X」は「行末までキル」と、別の連続キーの先頭で重複しています。"},
        {"kill-line", "C-k", "キー「C-k」を認識できません。"},
        {"kill-line", "A B C D E", "キーは4回まで続けて指定できます。"},
    };
    for (const Case& c : cases) {
        const ApplyResult r = apply(m, "emacs", c.id, c.written);
        ASSERT_TRUE(std::holds_alternative<Refused>(r)) << c.written;
        EXPECT_EQ(std::get<Refused>(r).message, c.message);
    }
    EXPECT_EQ(readFile(path), "{}\n");
    EXPECT_EQ(asked, 0);
}

// An unbound command has to be stored as an empty string, since a command missing from the file
// means its default applies.
TEST_F(EditorApply, UnbindWritesTheEmptyOverrideAndDefaultRemovesIt) {
    const ApplyResult unbound = apply(defaults(), "emacs", "kill-line", "");
    ASSERT_TRUE(std::holds_alternative<Saved>(unbound));
    const Saved& u = std::get<Saved>(unbound);
    EXPECT_EQ(readFile(path), "{\n  \"emacs\": {\n    \"kill-line\": \"\"\n  }\n}\n");
    EXPECT_EQ(ShownKeys(u.map, row("emacs", "kill-line")), kNoKey);
    EXPECT_EQ(u.status, "「行末までキル」のキー割り当てを保存しました。");

    // Starts from the map just saved, because that is the one holding the override. Writing the
    // default back drops the entry and the emptied scope around it, leaving just an empty object.
    const ApplyResult restored = apply(u.map, "emacs", "kill-line", "Ctrl+K");
    ASSERT_TRUE(std::holds_alternative<Saved>(restored));
    EXPECT_EQ(readFile(path), "{}\n");
    EXPECT_EQ(std::get<Saved>(restored).map.Lookup("emacs", "Ctrl+K"), "kill-line");
    EXPECT_EQ(asked, 0);
}

TEST_F(EditorApply, AnUnreadableFileIsReplacedOnlyAfterTheUserAgrees) {
    // C-k is not a key name the editor accepts. The trailing spaces and CR LF make even a harmless
    // looking rewrite of the file show up in the comparisons.
    const std::string broken = "{\"emacs\": {\"kill-line\": \"C-k\"}}  \r\n";
    writeFile(path, broken);
    const Map m = defaults();

    const ApplyResult declined = apply(m, "insert", "normal", "J K", true, false);
    EXPECT_TRUE(std::holds_alternative<Declined>(declined));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readFile(path), broken);

    // A refused sequence is refused before the question.
    const ApplyResult refused = apply(m, "emacs", "kill-line", "Ctrl+F", true, true);
    EXPECT_TRUE(std::holds_alternative<Refused>(refused));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readFile(path), broken);

    // What is written comes from the map and the new binding, so nothing of the broken file's
    // kill-line entry survives.
    const ApplyResult agreed = apply(m, "insert", "normal", "J K", true, true);
    ASSERT_TRUE(std::holds_alternative<Saved>(agreed));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(readFile(path), "{\n  \"insert\": {\n    \"normal\": \"J K\"\n  }\n}\n");
    EXPECT_EQ(std::get<Saved>(agreed).map.Lookup("insert", "J K"), "normal");
}

TEST_F(EditorApply, AFailedSaveIsReportedWithItsError) {
    // No question is due when the file loaded properly, so none is supplied. The writer always
    // fails, and its error text must follow the general message on a line of its own.
    const ApplyResult r =
        Apply(defaults(), row("emacs", "kill-line"), "", false, nullptr, path,
              [](const std::string&, const std::string&) -> Status { return Error("disk full"); });
    ASSERT_TRUE(std::holds_alternative<SaveFailed>(r));
    EXPECT_EQ(std::get<SaveFailed>(r).message, "設定を保存できませんでした。\ndisk full");
}

// The list takes whatever height the other rows leave. The scope buttons share the width, rounded
// down: at 96 dpi (584 - 40 - 3 * 6) / 4 gives 131. Scaled lengths round halves up, so a height of
// 25 becomes 38 at 144 dpi.
TEST(EditorLayout, PlacesTheControlsAsDesignedAt96And144Dpi) {
    struct Case {
        int width, height, dpi;
        Layout expected;
    };
    // Worked by hand from the design: margin 20, gap 6, rows from the bottom up.
    const Case cases[] = {
        {584,
         511,
         96,
         {{{{20, 14, 131, 34}, {157, 14, 131, 34}, {294, 14, 131, 34}, {431, 14, 131, 34}}},
          {20, 62, 544, 284},
          {20, 359, 544, 26},
          {20, 387, 424, 31},
          {454, 387, 110, 31},
          {20, 429, 65, 32},
          {91, 429, 104, 32},
          {482, 429, 82, 32},
          {20, 471, 544, 25}}},
        {876,
         766,
         144,
         {{{{30, 21, 197, 51}, {236, 21, 197, 51}, {442, 21, 197, 51}, {648, 21, 197, 51}}},
          {30, 93, 816, 424},
          {30, 537, 816, 39},
          {30, 579, 636, 47},
          {681, 579, 165, 47},
          {30, 642, 98, 48},
          {137, 642, 156, 48},
          {723, 642, 123, 48},
          {30, 705, 816, 38}}},
    };
    for (const Case& c : cases) {
        const Layout l = LayoutFor(c.width, c.height, c.dpi);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(l.scopes[i], c.expected.scopes[i]) << c.dpi << " " << i;
        EXPECT_EQ(l.list, c.expected.list) << c.dpi;
        EXPECT_EQ(l.detail, c.expected.detail) << c.dpi;
        EXPECT_EQ(l.key, c.expected.key) << c.dpi;
        EXPECT_EQ(l.record, c.expected.record) << c.dpi;
        EXPECT_EQ(l.unbind, c.expected.unbind) << c.dpi;
        EXPECT_EQ(l.defaults, c.expected.defaults) << c.dpi;
        EXPECT_EQ(l.apply, c.expected.apply) << c.dpi;
        EXPECT_EQ(l.status, c.expected.status) << c.dpi;
    }
}

// In the 96 dpi case above, 511 - 62 - 284 = 165 pixels lie below the top and the list. A client
// height of 120 would thus leave the list 120 - 62 - 165 = -107, so the floor of 30 must take
// over.
TEST(EditorLayout, TheListKeepsAMinimumHeightInALowWindow) {
    for (const int dpi : {96, 120, 192}) {
        const Layout l = LayoutFor(Scale(dpi, 400), Scale(dpi, 120), dpi);
        EXPECT_EQ(l.list.height, Scale(dpi, 30)) << dpi;
        EXPECT_EQ(l.list.y, Scale(dpi, 62)) << dpi;
    }
}

TEST(EditorLayout, AtTheSmallestSizeNothingOverlapsOrLeavesTheClientArea) {
    for (const int dpi : {96, 120, 144, 192}) {
        // This is the size of the whole window, frame included, while LayoutFor expects the client
        // area.
        const Size min = MinimumSize(dpi);
        // The client area of the smallest window is smaller still; take a generous frame off.
        const int w = min.width - Scale(dpi, 16), h = min.height - Scale(dpi, 39);
        const Layout l = LayoutFor(w, h, dpi);
        const Box all[] = {l.scopes[0], l.scopes[1], l.scopes[2], l.scopes[3], l.list,  l.detail,
                           l.key,       l.record,    l.unbind,    l.defaults,  l.apply, l.status};
        for (const Box& b : all) {
            EXPECT_GT(b.width, 0) << dpi;
            EXPECT_GE(b.x, 0) << dpi;
            EXPECT_LE(b.x + b.width, w) << dpi;
            EXPECT_LE(b.y + b.height, h) << dpi;
        }
        for (std::size_t i = 0; i < std::size(all); ++i) {
            for (std::size_t j = i + 1; j < std::size(all); ++j) {
                const Box& a = all[i];
                const Box& b = all[j];
                // Boxes that merely touch count as apart, since the right and bottom edges are
                // exclusive. The first two scope buttons at 96 dpi pass on x alone: 20 + 131 =
                // 151, which is not beyond 157.
                const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x ||
                                   a.y + a.height <= b.y || b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << dpi << ": boxes " << i << " and " << j;
            }
        }
    }
    // These agree with the client sizes in the worked layouts: 600 - 16 = 584 wide at 96 dpi, and
    // 825 - 59 = 766 high at 144 dpi.
    EXPECT_EQ(InitialSize(96).width, 600);
    EXPECT_EQ(InitialSize(144).height, 825);
    EXPECT_EQ(MinimumSize(120).width, 528);
}

}  // namespace
}  // namespace tamsor::keybind::editor
