/*
 * Checks the key map that turns a scope and a stroke sequence into a command identifier, from the
 * built-in table through user overrides to the JSON file that stores them. Most tests build a map
 * from ApplicationCommands(), derive a changed one with With or a set of overrides, and read the
 * outcome through Lookup, Active, Removed and overrides(). The file tests put bytes into a folder
 * of their own, load them, and compare both the resulting map and the bytes left on disk. Row
 * counts, labels and Japanese messages are compared literally, so a change to the table or to a
 * message's wording must be matched here.
 */
#include "keybind/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "keybind/emacs_bindings.h"
#include "keybind/notation.h"
#include "keybind/overrides_file.h"
#include "keybind/vim_bindings.h"
#include "keybind_test_util.h"

namespace tamsor::keybind {
namespace {

using testing::row;
using testing::TempDir;

// EXPECT is used because the ASSERT macros need a function returning void. The message after << is
// evaluated only on failure, so error() is not called on a good result.
Map defaults() {
    Result<Map> m = Map::New(ApplicationCommands());
    EXPECT_TRUE(m.ok()) << m.error().message();
    return std::move(m).value();
}

// The order of the labels matters: `a` belongs to the row that comes first in the table and `b` to
// the later one, whichever of them is being changed.
std::string conflict(const std::string& seq, const std::string& a, const std::string& b) {
    return "「" + seq + "」は「" + a + "」と「" + b + "」で重複しています。";
}
// The label is that of the row whose whole sequence is the beginning of another row's. With
// "Ctrl+F" bound and "Ctrl+F Ctrl+A" requested, the message names "Ctrl+F" and its holder, not the
// row asking for the longer sequence.
std::string prefixConflict(const std::string& seq, const std::string& label) {
    return "「" + seq + "」は「" + label + "」と、別の連続キーの先頭で重複しています。";
}

// Pins the position of whole blocks, not just the contents, because conflict messages name rows in
// table order. A row inserted in the middle shifts the start of each run after it.
TEST(CommandTable, HoldsTheVimRowsInTableOrderThenTheEmacsRows) {
    const Commands& rows = *ApplicationCommands();
    ASSERT_EQ(vimBindingDefaults().size(), 186u);
    ASSERT_EQ(DefaultBindings().size(), 92u);
    // 186 + 92 = 278 rows. This and the two checks above stop the test on a mismatch, so the fixed
    // indexes further down cannot run past the end of the table.
    ASSERT_EQ(rows.size(), vimBindingDefaults().size() + DefaultBindings().size());

    // The counts are the sums of the runs listed below: normal is 40 + 16 + 30 + 5 + 4 + 3 = 98,
    // and visual is 40 + 3 + 30 + 3 + 4 = 80.
    std::map<std::string, int> perScope;
    for (const Command& c : rows) ++perScope[c.Scope];
    EXPECT_EQ(perScope["normal"], 98);
    EXPECT_EQ(perScope["visual"], 80);
    EXPECT_EQ(perScope["insert"], 8);
    EXPECT_EQ(perScope["emacs"], 92);

    // The runs of the table: A+B normal, A+B visual, A+D insert, C normal, E visual, F normal,
    // F visual, G normal, H visual, I insert, J normal, J visual, K normal, Emacs.
    struct Run {
        // Indexes start at zero and the runs leave no gap: each `first` is the previous `first`
        // plus its `count`, as in 87 + 16 = 103, and the last run ends at 232 + 46 = 278.
        std::size_t first, count;
        const char* scope;
        const char* firstID;
        const char* lastID;
    } runs[] = {
        {0, 40, "normal", "normal", "prev-match"},
        {40, 40, "visual", "normal", "prev-match"},
        {80, 7, "insert", "normal", "insert-quote"},
        {87, 16, "normal", "write", "find-in-files"},
        {103, 3, "visual", "swap-ends", "block-append"},
        {106, 30, "normal", "find-forward", "jump-mark"},
        {136, 30, "visual", "find-forward", "jump-mark"},
        {166, 5, "normal", "repeat", "set-mark"},
        {171, 3, "visual", "object-inner", "visual-upper"},
        {174, 1, "insert", "insert-register", "insert-register"},
        {175, 4, "normal", "word-search-forward", "command-line"},
        {179, 4, "visual", "word-search-forward", "command-line"},
        {183, 3, "normal", "record-macro", "replace-mode"},
        {186, 46, "emacs", "forward-char", "describe-bindings"},
        // The Emacs commands added after the first table, in a block of their own.
        {232, 46, "emacs", "upcase-word", "find-in-files"},
    };
    // The scope is checked on each row of a run, the identifier only at its two ends. For the run
    // at 186 the last row is 186 + 46 - 1 = 231, just before the next run starts.
    for (const Run& r : runs) {
        for (std::size_t i = r.first; i < r.first + r.count; ++i) {
            EXPECT_EQ(rows[i].Scope, r.scope) << i;
        }
        EXPECT_EQ(rows[r.first].ID, r.firstID);
        EXPECT_EQ(rows[r.first + r.count - 1].ID, r.lastID);
    }
    EXPECT_EQ(rows[3].ID, "left");  // table B follows table A
    EXPECT_EQ(rows[83].ID, "insert-back");
    EXPECT_EQ(rows[186].Label, "一文字進む");
    EXPECT_EQ(rows[87].Default, "");  // ":w" is typed on the command line
    EXPECT_EQ(rows[178].Default, ":");
    // Every label is given; every default is in the notation.
    for (const Command& c : rows) {
        EXPECT_FALSE(c.Label.empty()) << c.ID;
        // An empty default has to pass as well: Sequence("") succeeds, and it stands for a row
        // without a key.
        EXPECT_TRUE(Sequence(c.Default).ok()) << c.ID;
    }
}

// Goes through the table and checks that Active, Lookup and Removed agree on an untouched map,
// then probes chosen sequences, among them a bare prefix and an unknown scope.
TEST(Map, DefaultsBuildWithoutConflictAndBindEveryRow) {
    const Map m = defaults();
    // A map without overrides may hold no scopes at all or scopes with nothing in them; both forms
    // count as empty here.
    EXPECT_TRUE(m.overrides().empty() ||
                std::all_of(m.overrides().begin(), m.overrides().end(),
                            [](const auto& s) { return s.second.empty(); }));
    for (const Command& c : *ApplicationCommands()) {
        const std::string active = m.Active(c);
        // Active returns the sequence in its canonical spelling, so the table's text is passed
        // through Sequence before the comparison.
        EXPECT_EQ(active, Sequence(c.Default).value()) << c.ID;
        // A row without a default key waits for the user's key: reopening a closed tab, the Vim
        // rows reached through the goto prefix (g J, g u...) and through the command line (:w).
        if (active.empty()) {
            // Keyless rows are recognised by two identifiers or by a marker in the label. A new
            // row without a default has to match one of these conditions or this check fails.
            EXPECT_TRUE(c.ID == "reopen-closed-tab" || c.ID == "find-in-files" ||
                        c.Label.find("（g ") != std::string::npos ||
                        c.Label.find("（:") != std::string::npos)
                << c.ID;
            // Without a key there is no sequence to look up and no first stroke to test, so the
            // remaining checks are skipped.
            continue;
        }
        EXPECT_EQ(m.Lookup(c.Scope, active), c.ID) << c.Scope << "/" << c.ID;
        // Removed is asked about one stroke, so the sequence is cut at its first space: "Ctrl+X
        // Ctrl+S" gives "Ctrl+X". A single stroke has no space, find returns npos, and substr
        // keeps the whole text.
        EXPECT_FALSE(m.Removed(c.Scope, active.substr(0, active.find(' ')))) << c.ID;
    }
    EXPECT_EQ(m.Lookup("emacs", "Ctrl+X Ctrl+S"), "save-buffer");
    EXPECT_EQ(m.Lookup("normal", ":"), "command-line");
    EXPECT_EQ(m.Lookup("visual", ":"), "command-line");
    EXPECT_EQ(m.Lookup("normal", ": W Q Enter"), "");
    EXPECT_EQ(m.Lookup("visual", "Shift+I"), "block-insert");
    EXPECT_EQ(m.Lookup("normal", "Shift+I"), "insert-first");
    EXPECT_EQ(m.Lookup("insert", "Ctrl+V"), "insert-quote");
    EXPECT_EQ(m.Lookup("emacs", "Ctrl+V"), "scroll-up");
    // An unfinished sequence gives the same empty answer as an unbound one. A caller tells them
    // apart with IsPrefix, which is true for "Ctrl+X" in this scope.
    EXPECT_EQ(m.Lookup("emacs", "Ctrl+X"), "");
    EXPECT_EQ(m.Lookup("nowhere", "Ctrl+F"), "");

    struct PrefixCase {
        const char* scope;
        const char* sequence;
        // True when longer sequences of the same scope start with this one. A complete sequence
        // such as "Ctrl+X Ctrl+S" is no prefix, "Ctrl+X" is one in emacs but not in normal, and
        // the empty sequence counts as none although it precedes everything.
        bool prefix;
    } prefixes[] = {
        {"emacs", "Ctrl+X", true}, {"emacs", "Ctrl+H", true},
        {"normal", ":", false},    {"emacs", "Ctrl+X Ctrl+S", false},
        {"visual", ":", false},    {"normal", "Ctrl+X", false},
        {"emacs", "", false},
    };
    for (const PrefixCase& p : prefixes) {
        EXPECT_EQ(m.IsPrefix(p.scope, p.sequence), p.prefix) << p.scope << " " << p.sequence;
    }
}

// Each case asks the same default map for one change, so the cases do not build on one another.
// They cover an equal sequence, a prefix clash in both directions, and text the notation refuses.
TEST(Map, RefusesConflictsNamingTheRightRows) {
    const Map m = defaults();
    struct Case {
        const char* scope;
        const char* id;
        const char* written;
        std::string message;
    } cases[] = {
        {"emacs", "kill-line", "Ctrl+F", conflict("Ctrl+F", "一文字進む", "行末までキル")},
        // The earlier row keeps the sequence, even when it is the row being changed.
        {"emacs", "forward-char", "ctrl+k", conflict("Ctrl+K", "一文字進む", "行末までキル")},
        {"emacs", "kill-line", "Ctrl+X", prefixConflict("Ctrl+X", "行末までキル")},
        {"emacs", "kill-line", "Ctrl+F Ctrl+A", prefixConflict("Ctrl+F", "一文字進む")},
        {"emacs", "describe-bindings", "Ctrl+X Ctrl+S",
         conflict("Ctrl+X Ctrl+S", "保存", "キー割り当てを表示")},
        {"normal", "left", "Shift+G", conflict("Shift+G", "左へ", "最終行／指定行")},
        {"normal", "left", "Shift+V", conflict("Shift+V", "左へ", "行単位の選択")},
        {"visual", "swap-ends", "H", conflict("H", "左へ", "選択の反対側へ")},
        {"insert", "normal", "Ctrl+W", conflict("Ctrl+W", "ノーマルモード", "直前の単語を削除")},
        {"emacs", "kill-line", "C-k", "キー「C-k」を認識できません。"},
        {"emacs", "kill-line", "Shift+1",
         "記号は Shift を付けず、入力したい文字で指定してください（例：$ または ?）。"},
    };
    for (const Case& c : cases) {
        // With reports the clash in the canonical spelling, whatever was typed: "ctrl+k" comes
        // back in the message as "Ctrl+K".
        Result<Map> next = m.With(row(c.scope, c.id), c.written);
        ASSERT_FALSE(next.ok()) << c.scope << "/" << c.id << " " << c.written;
        EXPECT_EQ(next.error().message(), c.message);
    }
    // A failed change leaves the map in force as it was.
    EXPECT_EQ(m.Lookup("emacs", "Ctrl+F"), "forward-char");
    // Both sides of the refused swaps are checked: forward-char did not take Ctrl+K, and kill-line
    // did not give it up.
    EXPECT_EQ(m.Lookup("emacs", "Ctrl+K"), "kill-line");
}

// A sequence has to be unique within its scope only. Giving normal's "left" the key Ctrl+K
// therefore succeeds while emacs keeps the same key for kill-line.
TEST(Map, ScopesAreIndependent) {
    const Map m = defaults();
    // Ctrl+F is both "page-down" in normal and "forward-char" in emacs by default.
    EXPECT_EQ(m.Lookup("normal", "Ctrl+F"), "page-down");
    EXPECT_EQ(m.Lookup("emacs", "Ctrl+F"), "forward-char");
    // The row is chosen by scope and identifier together. "left" exists in normal and in visual,
    // and changing one leaves the other on H.
    Result<Map> next = m.With(row("normal", "left"), "Ctrl+K");
    ASSERT_TRUE(next.ok()) << next.error().message();
    EXPECT_EQ(next.value().Lookup("normal", "Ctrl+K"), "left");
    EXPECT_EQ(next.value().Lookup("emacs", "Ctrl+K"), "kill-line");
    EXPECT_EQ(next.value().Lookup("visual", "H"), "left");  // only the normal row moved
}

// These overrides go straight to Map::New, since With starts from an existing row and could not
// express them. The message joins scope and identifier with a slash, so an empty identifier leaves
// "emacs/" with nothing behind it.
TEST(Map, RefusesOverridesForRowsThatDoNotExist) {
    struct Case {
        // Maps a scope to its identifiers and each identifier to the sequence as written.
        Overrides overrides;
        std::string message;
    } cases[] = {
        {{{"emacs", {{"no-such-command", "Ctrl+Q"}}}}, "未対応のキー操作: emacs/no-such-command"},
        {{{"visual", {{"yank-line", "Y"}}}}, "未対応のキー操作: visual/yank-line"},
        {{{"vim", {{"left", "H"}}}}, "未対応のキー操作: vim/left"},
        {{{"emacs", {{"", ""}}}}, "未対応のキー操作: emacs/"},
    };
    for (const Case& c : cases) {
        Result<Map> m = Map::New(ApplicationCommands(), c.overrides);
        ASSERT_FALSE(m.ok()) << c.message;
        EXPECT_EQ(m.error().message(), c.message);
    }
}

// Uses small tables of its own in place of the application's, so that each one holds a single
// fault.
TEST(Map, RefusesFaultsOfTheBuiltInTable) {
    struct Case {
        // The fields of a row are scope, identifier, label and default sequence. The duplicate
        // case uses two different keys so that only the identifier can be refused, and an empty
        // identifier gets the same message with nothing after the colon. In the last case the
        // label named is 乙, the holder of the shorter sequence, although its row comes second.
        Commands rows;
        std::string message;
    } cases[] = {
        {{{"emacs", "x", "X", "Ctrl+Q"}, {"emacs", "x", "X2", "Ctrl+W"}},
         "操作が重複しています: x"},
        {{{"emacs", "", "X", "Ctrl+Q"}}, "操作が重複しています: "},
        {{{"emacs", "x", "X", "C-q"}}, "x: キー「C-q」を認識できません。"},
        {{{"emacs", "x", "甲", "Ctrl+Q"}, {"emacs", "y", "乙", "ctrl+q"}},
         conflict("Ctrl+Q", "甲", "乙")},
        {{{"emacs", "x", "甲", "Ctrl+Q Ctrl+W"}, {"emacs", "y", "乙", "Ctrl+Q"}},
         prefixConflict("Ctrl+Q", "乙")},
    };
    for (const Case& c : cases) {
        // Map::New takes the table through a shared pointer to const, so each case gets its own
        // copy of the rows.
        Result<Map> m = Map::New(std::make_shared<const Commands>(c.rows));
        ASSERT_FALSE(m.ok()) << c.message;
        EXPECT_EQ(m.error().message(), c.message);
    }
    // The notation's message stays reachable behind the identifier.
    Result<Map> m =
        Map::New(std::make_shared<const Commands>(Commands{{"emacs", "x", "X", "C-q"}}));
    ASSERT_FALSE(m.ok());
    // The outer message is prefixed with the row's identifier, as in "x: ...", and inner() gives
    // the notation's text without it. A null pointer here would make the next line crash, hence
    // the ASSERT.
    ASSERT_NE(m.error().inner(), nullptr);
    EXPECT_EQ(m.error().inner()->message(), "キー「C-q」を認識できません。");
    // One identifier in two scopes is two rows.
    EXPECT_TRUE(Map::New(std::make_shared<const Commands>(
                             Commands{{"normal", "x", "X", "Q"}, {"visual", "x", "X", "Q"}}))
                    .ok());
}

// The comparison with the default is made after normalising. "  control+x   CTRL+s " becomes
// "Ctrl+X Ctrl+S", which is what save-buffer has anyway, so there is nothing to record and no
// stroke to mark as removed.
TEST(Map, AnOverrideEqualToTheDefaultStoresNothing) {
    const Map m = defaults();
    struct Case {
        const char* scope;
        const char* id;
        const char* written;
    } cases[] = {
        {"emacs", "forward-char", "ctrl+f"},
        {"emacs", "forward-char", "Control+F"},
        {"emacs", "save-buffer", "  control+x   CTRL+s "},
        {"normal", "command-line", " : "},
        {"emacs", "backward-kill-word", "meta+back"},
    };
    for (const Case& c : cases) {
        Result<Map> next = m.With(row(c.scope, c.id), c.written);
        ASSERT_TRUE(next.ok()) << next.error().message();
        // at() throws for a missing key, so this also requires that the map keeps an entry for the
        // scope even when no override is left in it.
        EXPECT_TRUE(next.value().overrides().at(c.scope).empty()) << c.written;
        const std::string active = next.value().Active(row(c.scope, c.id));
        EXPECT_EQ(next.value().Lookup(c.scope, active), c.id);
        EXPECT_FALSE(next.value().Removed(c.scope, active.substr(0, active.find(' '))));
    }
}

// Follows a chain of maps, m, u, moved, reuse and back, each made from the one before. Overrides
// add up along the chain, while the map With was called on stays as it was.
TEST(Map, UnbindingStoresAnEmptyOverrideAndMarksTheStrokeRemoved) {
    const Map m = defaults();
    Result<Map> next = m.With(row("emacs", "forward-char"), "");
    ASSERT_TRUE(next.ok()) << next.error().message();
    const Map& u = next.value();
    // The count tells a stored empty override, which means unbound by the user, from an absent
    // one, which means the default applies.
    ASSERT_EQ(u.overrides().at("emacs").count("forward-char"), 1u);
    EXPECT_EQ(u.overrides().at("emacs").at("forward-char"), "");
    EXPECT_TRUE(u.Removed("emacs", "Ctrl+F"));
    // The mark belongs to one scope: normal's own Ctrl+F is untouched by what emacs gave up.
    EXPECT_FALSE(u.Removed("normal", "Ctrl+F"));
    EXPECT_EQ(u.Lookup("emacs", "Ctrl+F"), "");
    EXPECT_EQ(u.Active(row("emacs", "forward-char")), "");
    // The receiver is unchanged.
    EXPECT_EQ(m.Lookup("emacs", "Ctrl+F"), "forward-char");
    EXPECT_FALSE(m.Removed("emacs", "Ctrl+F"));

    // Moving a sequence marks the first stroke of the old one; the freed key can be reused.
    Result<Map> moved = u.With(row("emacs", "save-buffer"), "Ctrl+X S");
    ASSERT_TRUE(moved.ok()) << moved.error().message();
    // The mark looks at the first stroke alone. Ctrl+X counts as removed because the default
    // "Ctrl+X Ctrl+S" was left, even though the new "Ctrl+X S" begins with the same stroke.
    EXPECT_TRUE(moved.value().Removed("emacs", "Ctrl+X"));
    EXPECT_EQ(moved.value().Lookup("emacs", "Ctrl+X S"), "save-buffer");
    EXPECT_EQ(moved.value().Lookup("emacs", "Ctrl+X Ctrl+S"), "");
    EXPECT_EQ(moved.value().overrides().at("emacs").at("forward-char"), "");  // kept
    Result<Map> reuse = moved.value().With(row("emacs", "kill-line"), "Ctrl+F");
    ASSERT_TRUE(reuse.ok()) << reuse.error().message();
    EXPECT_EQ(reuse.value().Lookup("emacs", "Ctrl+F"), "kill-line");
    // Moving kill-line to the freed Ctrl+F gives up its own default in turn, so Ctrl+K is now
    // marked as well.
    EXPECT_TRUE(reuse.value().Removed("emacs", "Ctrl+K"));
    // Setting the default again drops the override and the mark.
    Result<Map> back = reuse.value().With(row("emacs", "save-buffer"), "Ctrl+X Ctrl+S");
    ASSERT_TRUE(back.ok()) << back.error().message();
    EXPECT_EQ(back.value().overrides().at("emacs").count("save-buffer"), 0u);
    EXPECT_FALSE(back.value().Removed("emacs", "Ctrl+X"));

    // A row without a default that gets a key marks nothing.
    auto rows = std::make_shared<const Commands>(Commands{{"emacs", "x", "X", ""}});
    // The row has no default, so its new key replaces nothing. If the empty default were treated
    // as a lost sequence, the empty stroke would be marked, which the last check rules out.
    Result<Map> bare = Map::New(rows, {{"emacs", {{"x", "Ctrl+Q"}}}});
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare.value().Lookup("emacs", "Ctrl+Q"), "x");
    EXPECT_EQ(bare.value().overrides().at("emacs").at("x"), "Ctrl+Q");
    EXPECT_FALSE(bare.value().Removed("emacs", ""));
}

// Compares saved bytes with a fixture, then repeats the save from the same map and from a reloaded
// one. The file must not drift when it is loaded and written again without changes.
TEST(MapSave, WritesSortedIndentedEscapedJsonMatchingTheFixture) {
    TempDir dir;
    // The keys bring in characters that matter to the JSON writer: a backslash, a quote, &, < and
    // >, and a letter outside ASCII. Spellings are mixed on purpose, and the identifiers are not
    // given in sorted order.
    const Overrides written = {
        {"normal", {{"search", "\\"}, {"next-match", "\""}, {"left", "ctrl+h"}}},
        {"emacs",
         {{"kill-line", "alt+&"},
          {"forward-char", ""},
          {"end-of-buffer", "Control+X >"},
          {"beginning-of-buffer", "ctrl+x <"},
          {"undo", "ctrl+/"}}},  // the default again: not written
        {"insert", {{"insert-quote", "ctrl+ä"}}},
        {"visual", {{"swap-ends", "o"}}},  // only a default: the scope is left out
    };
    Result<Map> m = Map::New(ApplicationCommands(), written);
    ASSERT_TRUE(m.ok()) << m.error().message();
    const std::string path = dir.file("tamsor-keybindings.json");
    ASSERT_TRUE(m.value().Save(path, testing::writeThroughTemporary));
    const std::string expected = testing::readFile(testing::dataFile("saved.json"));
    // readFile returns an empty string for a file it cannot open, so a missing fixture is caught
    // here and not reported as a difference in content.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(testing::readFile(path), expected);

    // Saving again gives the same bytes; so does loading the file and saving that map.
    ASSERT_TRUE(m.value().Save(path, testing::writeThroughTemporary));
    EXPECT_EQ(testing::readFile(path), expected);
    Result<Map> loaded = Load(path, ApplicationCommands());
    ASSERT_TRUE(loaded.ok()) << loaded.error().message();
    // Equal overrides show that parsing undoes the escaping; the lookup below confirms it for a
    // sequence containing "<".
    EXPECT_EQ(loaded.value().overrides(), m.value().overrides());
    EXPECT_EQ(loaded.value().Lookup("emacs", "Ctrl+X <"), "beginning-of-buffer");
    ASSERT_TRUE(loaded.value().Save(path, testing::writeThroughTemporary));
    EXPECT_EQ(testing::readFile(path), expected);
}

TEST(MapSave, WritesAnEmptyObjectWithoutOverrides) {
    TempDir dir;
    const std::string path = dir.file("tamsor-keybindings.json");
    ASSERT_TRUE(defaults().Save(path, testing::writeThroughTemporary));
    EXPECT_EQ(testing::readFile(path), testing::readFile(testing::dataFile("empty.json")));
    // Spells the expected bytes out as well, so the fixture cannot change unnoticed: an empty
    // object followed by one line feed.
    EXPECT_EQ(testing::readFile(path), "{}\n");
}

// Save does no file access of its own here: it formats the overrides, hands path and bytes to the
// writer, and returns the writer's status. The writer only records what it gets, so this path need
// not exist.
TEST(MapSave, PassesTheBytesToTheWriterAndReturnsItsError) {
    std::string seenPath, seenBytes;
    Result<Map> m = defaults().With(row("emacs", "forward-char"), "");
    ASSERT_TRUE(m.ok());
    Status st = m.value().Save("C:\\x\\tamsor-keybindings.json",
                               [&](const std::string& p, const std::string& b) -> Status {
                                   seenPath = p;
                                   seenBytes = b;
                                   return Error("atomic save: disk full");
                               });
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "atomic save: disk full");
    EXPECT_EQ(seenPath, "C:\\x\\tamsor-keybindings.json");
    // The path arrives unchanged, and the bytes hold just the overridden scope, indented by two
    // spaces per level and ended by a line feed.
    EXPECT_EQ(seenBytes, "{\n  \"emacs\": {\n    \"forward-char\": \"\"\n  }\n}\n");
}

// LoadOrDefaults returns a map and a status side by side. A file that does not exist is the normal
// first start and gives an ok status, unlike an empty file, which is refused in a later test.
TEST(MapLoad, AMissingFileGivesTheDefaultsAndNoError) {
    TempDir dir;
    const LoadedBindings b =
        LoadOrDefaults(dir.file("tamsor-keybindings.json"), ApplicationCommands());
    EXPECT_TRUE(b.status.ok());
    ASSERT_TRUE(b.map.has_value());
    EXPECT_EQ(b.map->Lookup("emacs", "Ctrl+F"), "forward-char");
    EXPECT_EQ(FormatOverrides(b.map->overrides()), "{}\n");
}

TEST(MapLoad, AGoodFileAppliesItsOverrides) {
    TempDir dir;
    const std::string path = dir.file("tamsor-keybindings.json");
    // Alt+F is the default of forward-word, so forward-char may take it only because the same file
    // unbinds forward-word. The overrides are thus judged together, not one after another against
    // the defaults.
    testing::writeFile(path, "{\"emacs\":{\"forward-char\":\"alt+F\",\"forward-word\":\"\"}}");
    const LoadedBindings b = LoadOrDefaults(path, ApplicationCommands());
    EXPECT_TRUE(b.status.ok()) << b.status.error().message();
    ASSERT_TRUE(b.map.has_value());
    EXPECT_EQ(b.map->Lookup("emacs", "Alt+F"), "forward-char");
    EXPECT_TRUE(b.map->Removed("emacs", "Ctrl+F"));
    EXPECT_TRUE(b.map->Removed("emacs", "Alt+F"));  // forward-word lost it, forward-char has it
}

TEST(MapLoad, AFileWrittenBeforeTheLaterEmacsRowsLoadsUnchanged) {
    // Keys that were free in the first Emacs table and are defaults of rows added later: the
    // user's choice keeps them, the later rows give them up (unbound), and saving writes the
    // same file again.
    TempDir dir;
    const std::string path = dir.file("tamsor-keybindings.json");
    // The text is already in the writer's form, sorted, indented and canonically spelled, so it
    // can be compared byte for byte after loading.
    const std::string written =
        "{\n  \"emacs\": {\n    \"forward-char\": \"Alt+U Alt+U\",\n    \"kill-line\": "
        "\"Ctrl+Q\",\n    \"yank\": \"Ctrl+X Ctrl+T\"\n  }\n}\n";
    testing::writeFile(path, written);
    const LoadedBindings b = LoadOrDefaults(path, ApplicationCommands());
    ASSERT_TRUE(b.status.ok()) << b.status.error().message();
    ASSERT_TRUE(b.map.has_value());
    EXPECT_EQ(b.map->Lookup("emacs", "Alt+U Alt+U"), "forward-char");
    EXPECT_EQ(b.map->Lookup("emacs", "Ctrl+Q"), "kill-line");
    EXPECT_EQ(b.map->Lookup("emacs", "Ctrl+X Ctrl+T"), "yank");
    // Giving way leaves the later row without a key but stores no override for it. That is why the
    // formatted overrides below equal the file, with no empty entry for upcase-word.
    EXPECT_EQ(b.map->Active(row("emacs", "upcase-word")), "");
    EXPECT_EQ(b.map->Active(row("emacs", "quoted-insert")), "");
    EXPECT_EQ(b.map->Active(row("emacs", "transpose-lines")), "");
    // Rows the file does not touch keep their defaults.
    EXPECT_EQ(b.map->Lookup("emacs", "Alt+L"), "downcase-word");
    EXPECT_EQ(FormatOverrides(b.map->overrides()), written);
    // A first-table row still refuses a key another row holds, as before.
    EXPECT_FALSE(b.map->With(row("emacs", "forward-word"), "Ctrl+B").ok());
}

TEST(MapLoad, AnOlderFileLoadsUnchangedAndTheNewerRowsGiveWayToIt) {
    // Written before the rows of the repeat, character search and joins existed: its keys are
    // now the defaults of "join", "screen-top", "repeat" (as a prefix) and "visual-upper".
    TempDir dir;
    const std::string path = dir.file("tamsor-keybindings.json");
    // ". W" is not equal to the default of "repeat" but starts with it. Keeping "." bound would
    // make the longer sequence a prefix conflict, so "repeat" gives way just like the rows whose
    // key is taken outright.
    const std::string older =
        R"({"normal":{"down":"Shift+J","left":"Shift+H","write":". W"},"visual":{"left":"Shift+U"}})";
    testing::writeFile(path, older);
    const LoadedBindings b = LoadOrDefaults(path, ApplicationCommands());
    ASSERT_TRUE(b.status.ok()) << b.status.error().message();
    ASSERT_TRUE(b.map.has_value());
    EXPECT_EQ(b.map->Lookup("normal", "Shift+J"), "down");
    EXPECT_EQ(b.map->Lookup("normal", "Shift+H"), "left");
    EXPECT_EQ(b.map->Lookup("normal", ". W"), "write");
    EXPECT_EQ(b.map->Lookup("visual", "Shift+U"), "left");
    EXPECT_EQ(b.map->Lookup("visual", "Shift+J"), "join");  // not claimed in that scope
    const Commands& rows = *ApplicationCommands();
    for (const Command& row : rows) {
        // Names the rows expected to lose their key. The scope is part of the test because
        // visual's "join" keeps Shift+J while normal's has to yield it.
        const bool gaveWay = (row.Scope == "normal" &&
                              (row.ID == "join" || row.ID == "screen-top" || row.ID == "repeat")) ||
                             (row.Scope == "visual" && row.ID == "visual-upper");
        if (gaveWay) {
            EXPECT_EQ(b.map->Active(row), "") << row.Scope << "/" << row.ID;
        }
    }
    // Saved again, the file says what it said.
    EXPECT_EQ(FormatOverrides(b.map->overrides()), FormatOverrides(ParseOverrides(older).value()));
    // Without the file the newer rows have their keys.
    const Map defaults = Map::New(ApplicationCommands()).value();
    // Shows that the rows were keyless because of the file, not because their defaults are empty.
    EXPECT_EQ(defaults.Lookup("normal", "Shift+J"), "join");
    EXPECT_EQ(defaults.Lookup("normal", "."), "repeat");
}

TEST(MapLoad, AFileWrittenBeforeTheCommandLineAndMacrosLoadsUnchanged) {
    // Written when ":w" and ":q" were key sequences and q was free: ":" now opens the command
    // line and q records a macro; both rows give way to the user's keys.
    TempDir dir;
    const std::string path = dir.file("tamsor-keybindings.json");
    // ": Q Enter" begins with ":", the default of normal's command-line row, and "Q" is the whole
    // default of record-macro. One row thus gives way to a prefix clash, the other to an equal
    // key.
    const std::string older = R"({"normal":{"left":"Q","quit":": Q Enter"}})";
    testing::writeFile(path, older);
    const LoadedBindings b = LoadOrDefaults(path, ApplicationCommands());
    ASSERT_TRUE(b.status.ok()) << b.status.error().message();
    ASSERT_TRUE(b.map.has_value());
    EXPECT_EQ(b.map->Lookup("normal", ": Q Enter"), "quit");
    EXPECT_EQ(b.map->Lookup("normal", "Q"), "left");
    EXPECT_EQ(b.map->Active(row("normal", "command-line")), "");
    EXPECT_EQ(b.map->Active(row("normal", "record-macro")), "");
    // Visual mode's command line is not claimed there and keeps its key.
    EXPECT_EQ(b.map->Lookup("visual", ":"), "command-line");
    // The source text is compact while FormatOverrides indents, so both sides go through the
    // formatter. This compares content, not the original bytes.
    EXPECT_EQ(FormatOverrides(b.map->overrides()), FormatOverrides(ParseOverrides(older).value()));
}

// A file is taken whole or not at all. One fault anywhere, in the JSON, an identifier, the
// notation or a conflict, leaves the defaults in force and puts the reason into the status.
TEST(MapLoad, ARefusedFileLeavesTheDefaultsKeepsTheErrorAndStaysUntouched) {
    struct Case {
        const char* what;
        std::string bytes;
        // Byte positions count from 1. In the case with a number, {"emacs": takes bytes 1 to 9,
        // the inner brace is byte 11, "forward-char" fills 12 to 25, and the 5 stands at byte 28.
        // "Ctrl+" is reported with an empty key name because nothing follows the plus sign.
        std::string message;  // empty: any message
    } cases[] = {
        {"unknown identifier", R"({"emacs": {"no-such": "Ctrl+Q"}})",
         "未対応のキー操作: emacs/no-such"},
        {"unknown scope", R"({"vim": {"left": "Ctrl+Q"}})", "未対応のキー操作: vim/left"},
        {"value not in the notation", R"({"emacs": {"forward-char": "C-x"}})",
         "キー「C-x」を認識できません。"},
        {"conflict", R"({"emacs": {"kill-line": "ctrl+f"}})",
         conflict("Ctrl+F", "一文字進む", "行末までキル")},
        {"one good and one bad override",
         R"({"emacs": {"kill-line": "Alt+K"}, "normal": {"left": "Ctrl+"}})",
         "キー「」を認識できません。"},
        {"not JSON", "not json",
         "キー割り当てファイルの1バイト目: 値があるべき所に使えない文字 'n' があります"},
        {"empty file", "", ""},
        {"number where a string belongs", R"({"emacs": {"forward-char": 5}})",
         "キー割り当てファイルの28バイト目: キー列の文字列があるべき所に数値があります"},
        {"null where a string belongs", R"({"emacs": {"forward-char": null}})", ""},
        {"array of strings", R"({"emacs": ["Ctrl+F"]})", ""},
        {"top-level array", "[]", ""},
        {"top-level null", "null", ""},
        {"trailing comma", R"({"emacs": {"forward-char": "Alt+F",}})", ""},
        {"trailing text", R"({"emacs": {}} x)", ""},
        {"truncated", R"({"emacs": {"forward-char": "Alt)",
         "キー割り当てファイルのJSONが途中で終わっています"},
        {"byte-order mark", "\xEF\xBB\xBF{}",
         "キー割り当てファイルの1バイト目: 値があるべき所に使えない文字 0xEF があります"},
        {"bad escape", R"({"emacs": {"forward-char": "\q"}})", ""},
        {"raw line feed in a string", "{\"emacs\": {\"forward-char\": \"Alt\nF\"}}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made inside the loop, so each case starts with an empty folder that is removed before
        // the next one.
        TempDir dir;
        const std::string path = dir.file("tamsor-keybindings.json");
        testing::writeFile(path, c.bytes);
        const LoadedBindings b = LoadOrDefaults(path, ApplicationCommands());
        ASSERT_FALSE(b.status.ok());
        if (!c.message.empty()) {
            EXPECT_EQ(b.status.error().message(), c.message);
        }
        EXPECT_FALSE(b.status.error().message().empty());
        ASSERT_TRUE(b.map.has_value());
        // No override survives, not even a valid one. In the case with one good and one bad
        // override, kill-line stays on Ctrl+K below instead of moving to Alt+K.
        EXPECT_EQ(FormatOverrides(b.map->overrides()), "{}\n");
        EXPECT_EQ(b.map->Lookup("emacs", "Ctrl+F"), "forward-char");
        EXPECT_EQ(b.map->Lookup("emacs", "Ctrl+K"), "kill-line");
        // Loading must not repair or replace a refused file, so the user can still correct what
        // was written.
        EXPECT_EQ(testing::readFile(path), c.bytes);
    }
}

// Something exists at the path but cannot be read as a file, so this counts as a failure and not
// as a missing file.
TEST(MapLoad, AFolderInPlaceOfTheFileIsAReadError) {
    TempDir dir;
    const std::string path = dir.file("tamsor-keybindings.json");
    std::filesystem::create_directory(testing::fromUtf8(path));
    const LoadedBindings b = LoadOrDefaults(path, ApplicationCommands());
    ASSERT_FALSE(b.status.ok());
    // Looks for the file name alone, since the rest of a read error can differ between platforms.
    EXPECT_NE(b.status.error().message().find("tamsor-keybindings.json"), std::string::npos);
    ASSERT_TRUE(b.map.has_value());
    EXPECT_TRUE(std::filesystem::is_directory(testing::fromUtf8(path)));
}

// Paths travel as UTF-8 in std::string. They have to be converted through u8string on the way to
// the file system, because a plain narrow string would be read in the system's own encoding on
// Windows.
TEST(MapLoad, ReadsAFileInAFolderWithANonAsciiName) {
    TempDir dir;
    const std::string folder = dir.file("設定");
    std::filesystem::create_directory(testing::fromUtf8(folder));
    const std::string path = folder + "/tamsor-keybindings.json";
    testing::writeFile(path, R"({"emacs": {"kill-line": "Alt+K"}})");
    Result<Map> m = Load(path, ApplicationCommands());
    ASSERT_TRUE(m.ok()) << m.error().message();
    EXPECT_EQ(m.value().Lookup("emacs", "Alt+K"), "kill-line");
}

// Covers decoding alone. Scopes such as "e" and identifiers such as "a" are in no table, yet they
// parse; checking them against the rows is left to the building of the map.
TEST(OverridesFile, DecodesStandardJson) {
    struct Case {
        std::string json;
        Overrides expected;
    } cases[] = {
        {"{}", {}},
        {" \r\n\t{ } \n", {}},
        {R"({"emacs": {}})", {{"emacs", {}}}},
        {R"({"emacs":{"a":"Ctrl+X \u003c","b":"\"","c":"\\\/"}})",
         {{"emacs", {{"a", "Ctrl+X <"}, {"b", "\""}, {"c", "\\/"}}}}},
        {R"({"e": {"a": "\ud835\udc00\u00e4"}})", {{"e", {{"a", "\U0001D400\u00E4"}}}}},
        {R"({"e": {"a": "\ud800x"}})", {{"e", {{"a", "\uFFFDx"}}}}},       // lone surrogate
        {R"({"e": {"a": "1"}, "e": {"b": "2"}})", {{"e", {{"b", "2"}}}}},  // the last wins
        {R"({"e": {"a": "1", "a": "2"}})", {{"e", {{"a", "2"}}}}},
        {"{\"e\": {\"a\": \"\xE7\x94\xB2\"}}", {{"e", {{"a", "\u7532"}}}}},
    };
    for (const Case& c : cases) {
        Result<Overrides> got = ParseOverrides(c.json);
        ASSERT_TRUE(got.ok()) << c.json << ": " << got.error().message();
        EXPECT_EQ(got.value(), c.expected) << c.json;
    }
}

TEST(OverridesFile, EscapesWhatMustNotAppearRaw) {
    // The value mixes characters that are written as escapes, such as <, the line separator U+2028
    // and the control byte 0x01, with "/" and ä, which stay as they are. Scope "c" has no entries
    // and is left out of the output.
    const Overrides o = {
        {"b", {{"k", "<>&\u2028\u2029\x01\t\"\\/\u00E4"}}},
        {"a", {{"z", ""}, {"Z", "x"}}},  // byte order: "Z" before "z"
        {"c", {}},
    };
    EXPECT_EQ(FormatOverrides(o),
              "{\n"
              "  \"a\": {\n"
              "    \"Z\": \"x\",\n"
              "    \"z\": \"\"\n"
              "  },\n"
              "  \"b\": {\n"
              "    \"k\": \"\\u003c\\u003e\\u0026\\u2028\\u2029\\u0001\\t\\\"\\\\/\u00E4\"\n"
              "  }\n"
              "}\n");
    Result<Overrides> back = ParseOverrides(FormatOverrides(o));
    ASSERT_TRUE(back.ok());
    // Compares one scope and not the whole map: the empty "c" is dropped when writing, so the maps
    // as a whole would differ.
    EXPECT_EQ(back.value().at("b"), o.at("b"));
}

// Binary and oversized binding files (the cases above cover broken JSON): the defaults serve,
// the error is kept for the user, and the file is left exactly as it was; a 100 MB file is
// refused by its size, unread.
TEST(MapLoad, ABinaryOrHugeFileGivesTheDefaultsAndStaysAsItIs) {
    // Valid content with an override that would move forward-char to Alt+F. Had the oversized file
    // been applied, the check of Ctrl+F below would fail.
    const std::string good = "{\"emacs\":{\"forward-char\":\"alt+F\"}}\n";
    struct Bad {
        const char* name;
        std::string bytes;
        // Zero means the file keeps the size of its bytes.
        std::uintmax_t grownTo;  // a sparse file this large, the bytes at its start
    };
    // The binary case passes its length, 7, because the bytes include zeros and a plain literal
    // would end at the first one. 100u << 20 is 104857600 bytes, and the last case exceeds the
    // limit by a single byte to test the boundary itself.
    const Bad cases[] = {
        {"binary", std::string("\x00\x01\xff\xfe{\x00}", 7), 0},
        {"not UTF-8", "{\"emacs\":{\"forward-char\":\"\xff\"}}", 0},
        {"100 MB", good, 100u << 20},
        {"just over the limit", good, kMaxBindingFileBytes + 1},
    };
    for (const Bad& c : cases) {
        TempDir dir;
        const std::string path = dir.file("tamsor-keybindings.json");
        testing::writeFile(path, c.bytes);
        if (c.grownTo) {
            // Growing a file this way fills the added part with zero bytes, so the text at its
            // start stays intact.
            std::filesystem::resize_file(
                std::filesystem::path(std::u8string(path.begin(), path.end())), c.grownTo);
        }
        // The contents of grown files are not read back, which would pull 100 MB into memory;
        // their size is compared instead.
        const std::string before = c.grownTo ? std::string() : testing::readFile(path);
        const LoadedBindings b = LoadOrDefaults(path, ApplicationCommands());
        EXPECT_FALSE(b.status.ok()) << c.name;
        ASSERT_TRUE(b.map.has_value()) << c.name;
        EXPECT_EQ(b.map->Lookup("emacs", "Ctrl+F"), "forward-char") << c.name;
        EXPECT_EQ(FormatOverrides(b.map->overrides()), "{}\n") << c.name;
        if (c.grownTo) {
            // The zero bytes after the text could also make the parser fail, so a bad status alone
            // proves little. The wording shows that the size was the reason for the refusal.
            EXPECT_NE(b.status.error().message().find("大きすぎる"), std::string::npos) << c.name;
            EXPECT_EQ(std::filesystem::file_size(
                          std::filesystem::path(std::u8string(path.begin(), path.end()))),
                      c.grownTo)
                << c.name;
        } else {
            EXPECT_EQ(testing::readFile(path), before) << c.name;
        }
    }
}

}  // namespace
}  // namespace tamsor::keybind
