/*
 * Checks the marked text notation, the in-memory text port and the loader of editing cases against
 * small texts with known results. Positions are UTF-16 units and a line break in the port is a
 * single \r. The port tests edit through Replace, Type, Undo and Redo, then compare the text, the
 * revision number, the reported spans and the line numbers with values worked out by hand or by a
 * slower, independent way. The span tests patch a copy taken earlier and expect the present text,
 * so wrong offsets show up as wrong text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "port/editing_case.h"
#include "port/marked.h"
#include "port/memory_port.h"
#include "support/temp_dir.h"

namespace tamsor::port {
namespace {

// The selection is written anchor first, caret second: "|x\ny^" gives {3, 0} because ^ stands
// after three units and | before the first. Without ^ both ends sit at the caret, and without | at
// 0. Marks and escaping backslashes take up no position, while the emoji counts as two units,
// which puts the caret behind it at 2.
TEST(Marked, ReadsCaretAnchorEscapesAndBreaks) {
    struct Case {
        const char* written;
        std::u16string text;
        Selection selection;
        bool hasAnchor;
    };
    const Case cases[] = {
        {"abc", u"abc", {0, 0}, false},
        {"ab|c", u"abc", {2, 2}, false},
        {"a^bc|", u"abc", {1, 3}, true},
        {"|x\ny^", u"x\ry", {3, 0}, true},
        {"a\\|b\\^\\\\|", u"a|b^\\", {5, 5}, false},
        {"😀|é", u"😀é", {2, 2}, false},
        {"a\r\nb|", u"a\rb", {3, 3}, false},
    };
    for (const Case& c : cases) {
        auto got = ParseMarked(c.written);
        ASSERT_TRUE(got) << c.written;
        EXPECT_EQ(got.value().text, c.text) << c.written;
        EXPECT_EQ(got.value().selection, c.selection) << c.written;
        EXPECT_EQ(got.value().hasAnchor, c.hasAnchor) << c.written;
        // written back (LF breaks) and read again, it is the same
        auto again = ParseMarked(
            FormatMarked(got.value().text, got.value().selection, got.value().hasAnchor));
        ASSERT_TRUE(again);
        EXPECT_EQ(again.value(), got.value()) << c.written;
    }
    // A second caret, a second anchor and bytes that are not UTF-8 are errors, not text.
    EXPECT_FALSE(ParseMarked("a|b|"));
    EXPECT_FALSE(ParseMarked("^a^"));
    EXPECT_FALSE(ParseMarked("\xff"));
}

TEST(MemoryPort, UndoesGroupsAsOneStepAndCountsEveryChange) {
    MemoryPort port(u"hello\rworld");
    port.Select(0, 5);
    const auto r0 = port.Revision();
    {
        UndoGroup group(port);
        port.Replace(0, 5, u"HELLO");
        {
            // Ending the inner group must not close the undo step: the "!" inserted after it still
            // belongs to the outer group, so three changes leave a depth of 1.
            UndoGroup inner(port);
            port.Replace(6, 11, u"W");
        }
        port.Replace(5, 5, u"!");
    }
    EXPECT_EQ(port.units(), u"HELLO!\rW");
    EXPECT_EQ(port.Revision(), r0 + 3);
    EXPECT_EQ(port.UndoDepth(), 1u);
    EXPECT_TRUE(port.Undo());
    EXPECT_EQ(port.units(), u"hello\rworld");
    EXPECT_TRUE(port.Redo());
    EXPECT_EQ(port.units(), u"HELLO!\rW");
    // Outside a group each Replace is a step of its own, so these two raise the depth from 1 to 3.
    port.Replace(0, 0, u"a");
    port.Replace(0, 0, u"b");
    EXPECT_EQ(port.UndoDepth(), 3u);
    EXPECT_TRUE(port.Undo());
    EXPECT_EQ(port.units(), u"aHELLO!\rW");
    EXPECT_FALSE(port.Redo() && port.Redo());  // one redo step, then none
}

TEST(MemoryPort, TellsTheSpanAnUndoOrRedoChanged) {
    // Each step's span, applied to the text before the undo or redo, gives the text after it.
    struct Case {
        // Start, end and new text, in positions of the text left by the edits before it. In the
        // second case "ab" goes in at 0 first, so 10 to 12 then removes the original "89".
        std::vector<std::tuple<Pos16, Pos16, std::u16string>> edits;  // one group
    } cases[] = {
        {{{2, 4, u"XYZ"}}},
        {{{0, 0, u"ab"}, {10, 12, u""}}},
        {{{8, 9, u"1"}, {1, 2, u"22"}, {4, 4, u"333"}}},
        {{{5, 6, u""}, {5, 6, u""}, {5, 5, u"\r\r"}}},
    };
    for (const Case& c : cases) {
        MemoryPort port(u"0123456789abcdef");
        {
            UndoGroup group(port);
            for (const auto& [s, e, t] : c.edits) port.Replace(s, e, t);
        }
        // The second round undoes a step that has already come back through a redo, so spans must
        // stay right when a step moves between the two directions.
        for (int round = 0; round < 2; ++round) {
            for (const bool undo : {true, false}) {
                // The copy has to be taken before the undo or redo. The span's removed length
                // counts units of this old text, its inserted length units of the new one, and
                // start is the same in both.
                std::u16string copy = port.units();
                ASSERT_TRUE(undo ? port.Undo() : port.Redo());
                const auto span = port.LastUndoSpan();
                ASSERT_TRUE(span.has_value());
                copy.replace(static_cast<std::size_t>(span->start),
                             static_cast<std::size_t>(span->removed),
                             port.Range(span->start, span->start + span->inserted));
                EXPECT_EQ(copy, port.units()) << c.edits.size() << " edits, undo " << undo;
            }
        }
    }
}

TEST(MemoryPort, ClampsAndTracksTheViewAndTheUsersOwnTyping) {
    MemoryPort port(u"a\rb\rc\rd");
    port.SetVisibleLines(2);
    port.Select(-4, 99);
    EXPECT_EQ(port.GetSelection(), (Selection{0, 7}));
    EXPECT_EQ(port.LineOf(7), 3);
    EXPECT_EQ(port.FirstVisibleLine(), 2);
    port.Select(2, 2);
    EXPECT_EQ(port.FirstVisibleLine(), 1);
    const auto before = port.Revision();
    port.Type(u"xy");
    EXPECT_EQ(port.units(), u"a\rxyb\rc\rd");
    EXPECT_NE(port.Revision(), before);
    EXPECT_EQ(port.GetSelection(), (Selection{4, 4}));
    EXPECT_EQ(port.Range(1, 5), u"\rxyb");
    // A range whose end lies before its start reads as empty.
    EXPECT_EQ(port.Range(8, 2), u"");
}

// The changes a port tells since any earlier revision, merged into stretches and patched into
// a copy of the text of that revision from the last stretch to the first, give the text now;
// the stretches are disjoint and ascending. A change the port could not tell, or one older
// than it keeps, gives no answer.
TEST(MemoryPort, ChangesSinceAnyRevisionPatchAnOldCopyIntoTheText) {
    // The fixed seed repeats the same sequence of random numbers, so a failing step can be reached
    // again.
    std::mt19937 random(21);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    MemoryPort port(u"one two\rthree four\rfive");
    std::vector<std::pair<std::uint64_t, std::u16string>> seen{{port.Revision(), port.units()}};
    for (int step = 0; step < 300; ++step) {
        // The added 1 lets an edit start at the very end and keeps pick's argument above zero when
        // the text is empty.
        const Pos16 a = pick(port.Length() + 1);
        const Pos16 b = std::min<Pos16>(port.Length(), a + pick(5));
        const std::u16string with(static_cast<std::size_t>(pick(4)), u"xy\r"[pick(3)]);
        switch (pick(6)) {
            case 5:  // most of the text: kept whole for undo
                // On a text of one unit the start can come out as 1 and the end as 0, so the port
                // also meets reversed ranges here.
                port.Replace(pick(2), port.Length() - pick(2), with + u"w");
                break;
            case 0:
                port.Undo();
                break;
            case 1:
                port.Redo();
                break;
            case 2: {
                UndoGroup group(port);
                port.Replace(a, b, with);
                // Lands at or before the first edit. With a = 4 and b = 6 it replaces 3 to 4 and
                // touches that edit, so the two must merge; with 10 and 12 it replaces 6 to 7, and
                // the later change has to be sorted first.
                port.Replace(b / 2, b / 2 + 1, u"zz");
                break;
            }
            default:
                port.Replace(a, b, with);
                break;
        }
        seen.emplace_back(port.Revision(), port.units());
        // Looks back at up to six recorded states, the newest included, whose copy must match with
        // nothing to patch. The size is tested first because the subtraction is unsigned and would
        // wrap.
        for (std::size_t k = seen.size() >= 6 ? seen.size() - 6 : 0; k < seen.size(); ++k) {
            const auto changes = port.ChangesSince(seen[k].first);
            ASSERT_TRUE(changes) << step;
            const std::vector<ChangedRegion> regions = MergeChanges(*changes);
            std::u16string copy = seen[k].second;
            // Going from the last stretch to the first keeps the old offsets of the earlier ones
            // valid, since a replacement shifts only what follows it.
            for (std::size_t r = regions.size(); r-- > 0;) {
                const ChangedRegion& g = regions[r];
                ASSERT_LE(g.oldStart, g.oldEnd);
                ASSERT_LE(g.newStart, g.newEnd);
                if (r > 0) {
                    // Strictly less: stretches that merely touch must already have been joined
                    // into one.
                    ASSERT_LT(regions[r - 1].newEnd, g.newStart);
                }
                copy.replace(static_cast<std::size_t>(g.oldStart),
                             static_cast<std::size_t>(g.oldEnd - g.oldStart),
                             port.Range(g.newStart, g.newEnd));
            }
            ASSERT_EQ(copy, port.units()) << "step " << step << " since " << k;
        }
    }
    EXPECT_EQ(port.ChangesSince(port.Revision()), std::vector<TextPort::Span>{});
    const auto before = port.Revision();
    // With false the port cannot tell what changed, so a question reaching back across this edit
    // gets no answer, while one from the new revision on does.
    port.Type(u"q", false);
    EXPECT_FALSE(port.ChangesSince(before));
    EXPECT_TRUE(port.ChangesSince(port.Revision()));
    const auto kept = port.Revision();
    // One change more than the port keeps, which pushes the oldest of them out. The last three can
    // still be told.
    for (std::size_t i = 0; i <= MemoryPort::kKeptChanges; ++i) port.Replace(0, 0, u"k");
    EXPECT_FALSE(port.ChangesSince(kept));
    EXPECT_EQ(port.ChangesSince(port.Revision() - 3)->size(), 3u);
}

// A replacement of most of the text undoes and redoes to the exact texts, and tells the
// stretch that really changed, as a small one does.
TEST(MemoryPort, ReplacingMostOfTheTextUndoesExactly) {
    MemoryPort port(u"ab\rcdefgh\rij");
    port.Select(11, 11);
    port.Replace(1, 10, u"XYZ\r");
    EXPECT_EQ(port.units(), u"aXYZ\rij");
    // Nine units from 1 on gave way to four. The \r that ends both the old and the new stretch
    // still counts as changed.
    EXPECT_EQ(port.ChangesSince(port.Revision() - 1), (std::vector<TextPort::Span>{{1, 9, 4}}));
    EXPECT_EQ(port.LineOf(port.Length()), 1);
    ASSERT_TRUE(port.Undo());
    EXPECT_EQ(port.units(), u"ab\rcdefgh\rij");
    EXPECT_EQ(port.LastUndoSpan(), (TextPort::Span{1, 4, 9}));
    // The caret goes to the end of the restored stretch, 1 + 9 = 10, not back to 11 where it stood
    // before the edit.
    EXPECT_EQ(port.GetSelection(), (Selection{10, 10}));
    EXPECT_EQ(port.LineOf(port.Length()), 2);
    ASSERT_TRUE(port.Redo());
    EXPECT_EQ(port.units(), u"aXYZ\rij");
    EXPECT_EQ(port.LastUndoSpan(), (TextPort::Span{1, 9, 4}));
    // Undo and redo are two revisions and stay two spans, oldest first, even though together they
    // change nothing.
    EXPECT_EQ(port.ChangesSince(port.Revision() - 2),
              (std::vector<TextPort::Span>{{1, 4, 9}, {1, 9, 4}}));
}

TEST(EditingCase, ReadsTheFourFilesOfAFolder) {
    tamsor::testing::TempDir dir;
    const auto folder = dir.path() / "kill-line";
    std::filesystem::create_directories(folder);
    // Binary mode keeps the line breaks as given on Windows too. The stream is a temporary, so the
    // file is closed and complete before LoadCase reads it.
    auto write = [&](const char* name, const char* bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    // One final line break belongs to the file and not to the text: the result is "abc\r\rd" with
    // no break at its end.
    write("before.txt", "ab|c\n\nd\n");
    // Lines starting with # are skipped, blanks and line breaks both separate strokes, and
    // spelling is normalised: "ctrl+k" becomes "Ctrl+K" and "x" becomes "X".
    write("keys.txt", "# kill twice\nCtrl+K ctrl+k\nCtrl+U 1 2 x\n");
    write("after.txt", "ab|\n");
    // A setting is split at its first =, so the value here is "a=b".
    write("setup.txt", "# comment\nlines=25\nclipboard=a=b\n");
    auto got = LoadCase(tamsor::testing::Utf8Path(folder));
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(got.value().name, "kill-line");
    EXPECT_EQ(got.value().before.text, u"abc\r\rd");
    EXPECT_EQ(got.value().after.text, u"ab");
    EXPECT_EQ(got.value().keys,
              (std::vector<std::string>{"Ctrl+K", "Ctrl+K", "Ctrl+U", "1", "2", "X"}));
    EXPECT_EQ(got.value().setup.at("lines"), "25");
    EXPECT_EQ(got.value().setup.at("clipboard"), "a=b");
    EXPECT_EQ(CaseFolders(tamsor::testing::Utf8Path(dir.path())),
              std::vector<std::string>{tamsor::testing::Utf8Path(folder)});

    write("keys.txt", "Ctrl+Nope\n");
    EXPECT_FALSE(LoadCase(tamsor::testing::Utf8Path(folder)));
    std::filesystem::remove(folder / "after.txt");
    EXPECT_FALSE(LoadCase(tamsor::testing::Utf8Path(folder)));
}

}  // namespace
}  // namespace tamsor::port

namespace tamsor::port {
namespace {

TEST(MemoryPort, LineOfAgreesWithACountAfterMovesAndEdits) {
    MemoryPort port(u"a\rbb\r\rccc\rd\re");
    // The slow reference: counts the breaks before a position from the start of the text each
    // time, after clamping it to the length as LineOf must.
    const auto count = [&port](Pos16 p) {
        p = std::min(p, port.Length());
        return static_cast<int>(std::count(port.units().begin(), port.units().begin() + p, u'\r'));
    };
    // Forward, back a little, back a lot, past the end; then edits before and after the
    // last position asked.
    for (const Pos16 p : {5, 9, 7, 1, 12, 40, 0, 8}) EXPECT_EQ(port.LineOf(p), count(p)) << p;
    // Asked only to set the last position. The edit then removes two breaks in front of it, so a
    // line number remembered for 8 would be too high.
    port.LineOf(8);
    port.Replace(1, 5, u"");
    EXPECT_EQ(port.LineOf(6), count(6));
    // Here the edit comes after the last position asked, and line numbers before it must not move.
    port.LineOf(3);
    port.Replace(5, 5, u"\r\r");
    EXPECT_EQ(port.LineOf(4), count(4));
    port.LineOf(10);
    port.Replace(6, 8, u"\rx\r");  // just before the last position asked
    EXPECT_EQ(port.LineOf(9), count(9));
    EXPECT_TRUE(port.Undo());
    // The undo leaves 11 units, so 12 is past the end and gives the line of the end, 5.
    EXPECT_EQ(port.LineOf(12), count(12));
    EXPECT_TRUE(port.Undo());
    EXPECT_TRUE(port.Undo());
    for (const Pos16 p : {3, 11, 2}) EXPECT_EQ(port.LineOf(p), count(p)) << p;
}

}  // namespace
}  // namespace tamsor::port
