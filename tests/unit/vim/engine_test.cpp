// Tests of the Vim engine beyond the editing cases: the snapshot kept true by patching, the
// units kept apart by type, the keys without bindings and the quoted key.
#include <gtest/gtest.h>

#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "replay/vim_runner.h"
#include "support/counting_port.h"
#include "text/utf.h"
#include "vim/commands.h"

namespace tamsor::vim {
namespace {

using RunRecord = replay::VimReplay;

static_assert(!std::is_convertible_v<U16, Cp> && !std::is_convertible_v<Cp, U16>);
static_assert(!std::is_convertible_v<Col, Cp> && !std::is_convertible_v<Cp, Col>);
static_assert(!std::is_convertible_v<Cp, std::int64_t>);
static_assert(std::is_convertible_v<std::int64_t, Cp>);

TEST(VimTextPatch, EqualsASnapshotBuiltAfresh) {
    struct Case {
        const char* before;
        std::int64_t start;
        std::int64_t end;
        std::u32string with;
        const char* after;
    };
    const Case cases[] = {
        {"abc", 1, 2, U"", "ac"},
        {"abc", 3, 3, U"\nd", "abc\nd"},
        {"a\nb\nc", 1, 4, U"", "ac"},
        {"a\nb\nc", 0, 5, U"x\n\ny", "x\n\ny"},
        {"\U0001F600a\U0001F600b", 1, 2, U"\U0001F601\n", "\U0001F600\U0001F601\n\U0001F600b"},
        {"\U0001F600\U0001F600", 0, 1, U"", "\U0001F600"},
        {"", 0, 0, U"\n", "\n"},
        {"ab\n", 2, 3, U"", "ab"},
        {"abc", -4, 99, U"z", "z"},
    };
    for (const Case& c : cases) {
        Text t = NewText(c.before);
        t.Patch(c.start, c.end, c.with);
        EXPECT_TRUE(t == NewText(c.after)) << c.before << " -> " << c.after;
    }
}

TEST(VimTextPatch, SeriesOfEditsAcrossTheGap) {
    std::mt19937 random(7);
    std::string plain;
    for (int i = 0; i < 300; ++i) plain += (i % 17 == 0) ? "\n" : (i % 29 == 0 ? "\xC3\xA9" : "x");
    Text t = NewText(plain);
    std::u32string model = t.Chars();
    for (int step = 0; step < 400; ++step) {
        const auto n = static_cast<std::int64_t>(model.size());
        const std::int64_t s = std::uniform_int_distribution<std::int64_t>(0, n)(random);
        const std::int64_t e = std::min<std::int64_t>(
            n, s + std::uniform_int_distribution<std::int64_t>(0, 5)(random));
        std::u32string with;
        const int len = std::uniform_int_distribution<int>(0, 4)(random);
        for (int k = 0; k < len; ++k) {
            const char32_t pick[] = {U'a', U'\n', U'\U0001F600', U'\u3042'};
            with.push_back(pick[std::uniform_int_distribution<int>(0, 3)(random)]);
        }
        t.Patch(s, e, with);
        model.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s), with);
        std::string utf8;
        for (const char32_t c : model) text::AppendUtf8(utf8, c);
        ASSERT_TRUE(t == NewText(utf8)) << "step " << step;
    }
}

// The characters are kept in 16-bit units; those that do not fit one (above U+FFFF, and
// surrogate values an edit may bring) must come back exactly wherever edits move them.
TEST(VimTextPatch, EveryCodePointSurvivesEdits) {
    std::mt19937 random(11);
    const char32_t pick[] = {U'a',   U'\n',     U'\U0001F600', U'\U0010FFFF', 0xD800,
                             0xDFFF, U'\uFFFF', U'\uE000',     U'\uFFFD',     U'\u3042'};
    Text t = NewText("start\n");
    std::u32string model = t.Chars();
    for (int step = 0; step < 300; ++step) {
        const auto n = static_cast<std::int64_t>(model.size());
        const std::int64_t s = std::uniform_int_distribution<std::int64_t>(0, n)(random);
        const std::int64_t e = std::min<std::int64_t>(
            n, s + std::uniform_int_distribution<std::int64_t>(0, 4)(random));
        std::u32string with;
        const int len = std::uniform_int_distribution<int>(0, 5)(random);
        for (int k = 0; k < len; ++k) {
            with.push_back(pick[std::uniform_int_distribution<int>(0, 9)(random)]);
        }
        t.Patch(s, e, with);
        model.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s), with);
        ASSERT_EQ(t.Chars(), model) << "step " << step;
        std::int64_t units = 0;
        for (const char32_t c : model) units += c > 0xFFFF ? 2 : 1;
        ASSERT_EQ(t.ToUtf16(t.Size()), units) << "step " << step;
    }
}

// More characters than lead bytes (every stray continuation byte is one U+FFFD): the buffer
// sized for valid UTF-8 grows.
TEST(VimTextPatch, StrayContinuationBytesOutgrowTheFirstBuffer) {
    const std::string bytes = "a" + std::string(5000, '\x80') + "\xE3\x81\x82";
    const Text t = NewText(bytes);
    // Built by appending: GCC 12's -Wrestrict misreads `U"a" + std::u32string(...)` at -O3.
    std::u32string want = U"a";
    want.append(5000, U'\uFFFD');
    want += U'\u3042';
    EXPECT_EQ(t.Chars(), want);
}

// After every key of random command sequences, a snapshot the engine still holds as current
// (its revision matches the port's) equals one built afresh from the port's text; and the
// engine's own edits kept it rather than dropping it.
TEST(VimEngine, PatchedSnapshotStaysTrueUnderRandomCommands) {
    const char* keys[] = {
        "H",       "J",      "K",       "L",       "W",       "B",       "E",       "0",
        "$",       "^",      "Shift+G", "G",       "D",       "C",       "Y",       "P",
        "Shift+P", "X",      "Shift+X", "Shift+D", "S",       "V",       "Shift+V", "Ctrl+V",
        "Esc",     "I",      "A",       "O",       "Shift+O", "Shift+I", "Shift+A", "2",
        "3",       "Z",      "Q",       "Enter",   "U",       "Ctrl+R",  "Ctrl+U",  "Ctrl+W",
        "Ctrl+H",  "Ctrl+D", "Shift+C", "Shift+Y", "Delete",  "Space",   "Ctrl+C",  "*",
        "#",       "N",      "@",       "Shift+R", ":",       "%",       "/",       ","};
    std::mt19937 random(12);
    int kept = 0;
    for (int round = 0; round < 30; ++round) {
        RunRecord s;
        s.port = port::MemoryPort(u"alpha beta\r\tgamma \U0001F600 delta\r\rx\u3042y\rlast row");
        s.port.SetVisibleLines(5);
        for (int step = 0; step < 120; ++step) {
            const char* key =
                keys[std::uniform_int_distribution<std::size_t>(0, std::size(keys) - 1)(random)];
            const bool hadText = s.state.text && s.state.revision == s.port.Revision();
            const auto before = s.port.Revision();
            s.Key(key);
            if (s.state.text && s.state.revision == s.port.Revision()) {
                ASSERT_TRUE(*s.state.text == Snapshot(NewText16(s.port.Text())))
                    << "round " << round << " step " << step << " key " << key;
                if (hadText && before != s.port.Revision()) ++kept;
            }
            const port::Selection sel = s.port.GetSelection();
            ASSERT_LE(sel.end(), s.port.Length());
        }
    }
    EXPECT_GT(kept, 100);  // edits patched the snapshot instead of dropping it
}

// A text built again from pieces, in the memory of an earlier one, equals the text built from
// the whole: line breaks (CR LF too) and surrogate pairs split between pieces included.
TEST(VimTextPatch, BuiltFromPiecesEqualsBuiltWhole) {
    std::mt19937 random(3);
    const char16_t units[] = {u'a', u'\r', u'\n', 0xD83D, 0xDE00, u'\u3042', u'\t', 0xDC00};
    Text t = NewText("some earlier text\nof two rows");
    for (int round = 0; round < 200; ++round) {
        std::u16string whole;
        const int n = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < n; ++i) {
            whole.push_back(units[std::uniform_int_distribution<int>(0, 7)(random)]);
        }
        t.Clear(whole.size());
        for (std::size_t at = 0; at < whole.size();) {
            const std::size_t take = std::min<std::size_t>(
                whole.size() - at, std::uniform_int_distribution<std::size_t>(0, 5)(random));
            t.Append16(std::u16string_view(whole).substr(at, take));
            at += take;
        }
        t.Finish();
        ASSERT_TRUE(t == NewText(text::Utf16ToUtf8(whole))) << "round " << round;
    }
}

// After random changes made outside the engine (typing and pasting that the port can tell or
// not, undo and redo, replacements anywhere, inside a surrogate pair too), the snapshot the
// engine reads equals one built afresh, and most changes were patched in rather than read.
TEST(VimEngine, FollowsChangesMadeOutsideTheEngine) {
    std::mt19937 random(9);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const std::u16string pieces[] = {u"a", u"\r", u"\U0001F600", u"\u3042", u"xy\rz", u""};
    support::CountingPort p(u"alpha beta\r\tgamma \U0001F600 delta\r\rx\u3042y\rlast row");
    VimState s;
    (void)vimBuffer(s, p);
    int outside = 0;
    for (int step = 0; step < 400; ++step) {
        port::MemoryPort& m = p.inner;
        const int changes = pick(4);
        for (int k = 0; k < changes; ++k, ++outside) {
            const port::Pos16 a = pick(m.Length() + 1);
            const port::Pos16 b = std::min<port::Pos16>(m.Length(), a + pick(4));
            switch (pick(6)) {
                case 0:
                    m.Select(a, b);
                    m.Type(pieces[pick(6)], pick(8) != 0);
                    break;
                case 1:
                    m.Undo();
                    break;
                case 2:
                    m.Redo();
                    break;
                default:
                    m.Replace(a, b, pieces[pick(6)]);
                    break;
            }
        }
        const Snapshot& t = vimBuffer(s, p);
        ASSERT_TRUE(t == Snapshot(NewText16(m.units()))) << "step " << step;
        ASSERT_EQ(s.revision, m.Revision());
    }
    EXPECT_LT(p.wholeReads, outside / 8);
    // An LF the control would never hold, after a CR or alone: the text is read again.
    for (const char16_t* lf : {u"\r\n", u"\n", u"x\n"}) {
        p.inner.Replace(2, 3, lf);
        ASSERT_TRUE(vimBuffer(s, p) == Snapshot(NewText16(p.inner.units()))) << p.inner.Length();
        p.inner.Replace(0, 0, u"ab");
        ASSERT_TRUE(vimBuffer(s, p) == Snapshot(NewText16(p.inner.units()))) << p.inner.Length();
    }
}

TEST(VimEngine, KeysWithoutBindings) {
    struct Case {
        Mode mode;
        std::int64_t count;
        const char* stroke;
        bool swallow;
        std::int64_t countAfter;
    };
    const Case cases[] = {
        {Mode::Insert, 0, "A", false, 0},
        {Mode::Normal, 0, "Ctrl+V", true, 0},
        {Mode::Normal, 3, "Ctrl+X", true, 3},
        {Mode::Normal, 0, "Ctrl+Backspace", true, 0},
        {Mode::Normal, 0, "0", true, 0},
        {Mode::Normal, 1, "0", true, 10},
        {Mode::Normal, 999, "9", true, 9999},
        {Mode::Normal, 0, "Shift+Insert", true, 0},
        {Mode::Normal, 4, "Alt+Backspace", true, 4},
        {Mode::Normal, 4, "Alt+Q", false, 4},
        {Mode::Normal, 4, "Ctrl+S", false, 4},
        {Mode::Visual, 4, "Q", true, 0},
        {Mode::Normal, 4, "Enter", true, 0},
        {Mode::Normal, 4, ";", true, 0},
        {Mode::Normal, 4, "F5", false, 4},
        {Mode::Normal, 4, "PageDown", false, 4},
    };
    for (const Case& c : cases) {
        VimState s;
        s.mode = c.mode;
        s.count = c.count;
        EXPECT_EQ(vimTextKey(s, c.stroke), c.swallow) << c.stroke;
        EXPECT_EQ(s.count, c.countAfter) << c.stroke;
    }
    VimState s;
    for (const char* digit : {"1", "2", "3", "4", "5"}) EXPECT_TRUE(vimTextKey(s, digit));
    EXPECT_EQ(s.count, 9999);
}

TEST(VimEngine, QuotedKeyInsertsControlsLiterally) {
    struct Case {
        const char* stroke;
        QuotedKey result;
        std::u16string text;
        bool quoteAfter;
    };
    const Case cases[] = {
        {"", {true, false}, u"", true},  // a modifier alone keeps waiting
        {"Ctrl+M", {true, true}, u"\r", false},   {"Ctrl+A", {true, true}, u"\x01", false},
        {"Ctrl+[", {true, true}, u"\x1b", false}, {"Ctrl+\\", {true, true}, u"\x1c", false},
        {"Ctrl+_", {true, true}, u"\x1f", false}, {"Ctrl+1", {true, true}, u"", false},
        {"Esc", {true, true}, u"\x1b", false},    {"Backspace", {true, true}, u"\x08", false},
        {"A", {true, false}, u"", false},
    };
    for (const Case& c : cases) {
        port::MemoryPort port;
        VimState s;
        s.mode = Mode::Insert;
        s.quote = true;
        const QuotedKey got = vimQuotedKey(s, port, c.stroke);
        EXPECT_EQ(got.handled, c.result.handled) << c.stroke;
        EXPECT_EQ(got.swallow, c.result.swallow) << c.stroke;
        EXPECT_EQ(port.units(), c.text) << c.stroke;
        EXPECT_EQ(s.quote, c.quoteAfter) << c.stroke;
    }
    VimState normal;
    port::MemoryPort port;
    normal.quote = true;
    EXPECT_FALSE(vimQuotedKey(normal, port, "Ctrl+M").handled);
}

TEST(VimEngine, PageRowsFromVisibleLines) {
    port::MemoryPort port;
    for (const auto& [visible, half] : {std::pair{25, 13}, {1, 1}, {2, 1}, {40, 20}}) {
        port.SetVisibleLines(visible);
        EXPECT_EQ(vimPageRows(port), half) << visible;
    }
}

TEST(VimEngine, UnknownCommandChangesNothing) {
    RunRecord s;
    s.port = port::MemoryPort(u"abc");
    Context c{s.port, s.services, s.reg, 1};
    const auto calls = s.port.calls().size();
    EXPECT_FALSE(vimCommand(s.state, c, "no-such-command").handled);
    EXPECT_FALSE(vimInsertCommand(s.state, c, "left"));
    EXPECT_EQ(s.port.calls().size(), calls);
    EXPECT_EQ(FindCommand("left-arrow"), FindCommand("left"));
    EXPECT_EQ(FindCommand("line-start-alt")->motion, MotionName::LineStart);
}

TEST(VimEngine, TypingThatReachedTheControlPatchesOrRebuilds) {
    // Typed through the pipeline: the engine expects the control's edit and follows it.
    RunRecord s;
    s.port = port::MemoryPort(u"abc\rdef");
    for (const char* key : {"J", "I", "Shift+X"}) s.Key(key);
    ASSERT_TRUE(s.state.typing);
    EXPECT_TRUE(vimBuffer(s.state, s.port) == Snapshot(NewText16(u"abc\rXdef")));
    s.Key("Enter");
    EXPECT_TRUE(vimBuffer(s.state, s.port) == Snapshot(NewText16(u"abc\rX\rdef")));

    // The control did something else than expected: the snapshot is built afresh.
    s.Key("Y");
    s.port.Replace(0, 1, u"\U0001F600");
    EXPECT_TRUE(vimBuffer(s.state, s.port) == Snapshot(NewText16(s.port.Text())));

    // A change behind the engine's back, no expectation at all.
    s.Key("Esc");
    s.port.Replace(0, 0, u"zz\r");
    EXPECT_TRUE(vimBuffer(s.state, s.port) == Snapshot(NewText16(s.port.Text())));
    EXPECT_EQ(vimBuffer(s.state, s.port).LineCount(), 4);
}

TEST(VimEngine, ResetCollapsesAVisualSelection) {
    RunRecord s;
    s.port = port::MemoryPort(u"abcd");
    for (const char* key : {"V", "L", "L"}) s.Key(key);
    EXPECT_EQ(s.port.GetSelection(), (port::Selection{0, 3}));
    resetVim(s.state, s.port);
    EXPECT_EQ(s.port.GetSelection(), (port::Selection{2, 2}));
    EXPECT_EQ(s.state.mode, Mode::Normal);
    EXPECT_FALSE(s.state.text);
}

TEST(VimEngine, CaretAndRectangleForDrawing) {
    RunRecord s;
    s.port = port::MemoryPort(u"\U0001F600bc\rdef\rg");
    for (const char* key : {"L", "Ctrl+V", "J", "J"}) s.Key(key);
    // The head is on row 2, which is shorter than the goal column: the rectangle keeps it.
    EXPECT_EQ(vimBlockSpans(s.state, s.port), (std::vector<U16Span>{{2, 3}, {7, 8}, {10, 10}}));
    EXPECT_EQ(vimCaret(s.state, s.port), U16(9));
    s.Key("Esc");
    EXPECT_TRUE(vimBlockSpans(s.state, s.port).empty());
    EXPECT_EQ(vimCaret(s.state, s.port), U16(9));
}

TEST(VimEngine, ACaretMovedElsewhereDropsTheGoalColumn) {
    RunRecord s;
    s.port = port::MemoryPort(u"abcdef\rx\rabcdef");
    for (const char* key : {"$", "J"}) s.Key(key);
    s.port.Select(1, 1);  // a click
    s.Key("J");
    s.Key("J");
    EXPECT_EQ(s.port.GetSelection().caret, 10);
}

}  // namespace
}  // namespace tamsor::vim
