// The command box split into arguments, the standard input's layout, and the tool's output made
// text (decoding and truncation).
#include <gtest/gtest.h>

#include "ai/cli.h"

namespace tamsor::ai {
namespace {

TEST(SplitCLI, SplitsLikeTheCommandBox) {
    struct Case {
        std::string text;
        std::vector<std::string> args;
    } cases[] = {
        {"claude -p 'be brief'", {"claude", "-p", "be brief"}},
        {"claude -p \"be brief\"", {"claude", "-p", "be brief"}},
        {"codex exec -", {"codex", "exec", "-"}},
        {"  spaced \t out\t", {"spaced", "out"}},
        // Quotes opening and closing inside an argument.
        {"a'b c'd", {"ab cd"}},
        {"x\"y\"z 'q'", {"xyz", "q"}},
        // Empty quotes add nothing and make no argument alone.
        {"''", {}},
        {"'' \"\"", {}},
        {"a '' b", {"a", "b"}},
        {"x''", {"x"}},
        {"", {}},
        {"   \t ", {}},
        // Quotes never closed take the rest of the text.
        {"tool 'rest  of \"it", {"tool", "rest  of \"it"}},
        {"tool \"", {"tool"}},
        // One kind of quote inside the other is literal.
        {"'it\"s' \"don't\"", {"it\"s", "don't"}},
        // A backslash is ordinary: it escapes nothing.
        {"C:\\tools\\ai.exe -x", {"C:\\tools\\ai.exe", "-x"}},
        {"a\\\"b c\"", {"a\\b c"}},
        {"tail\\", {"tail\\"}},
        // Other white space than blank and tab is part of an argument.
        {"a\nb", {"a\nb"}},
        {"ツール '日本 語'", {"ツール", "日本 語"}},
        {"全角\u3000空白", {"全角\u3000空白"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitCLI(c.text), c.args) << c.text;
}

TEST(StdinText, IsPromptSeparatorDocument) {
    EXPECT_EQ(StdinText("改善して", "line1\nline2\n"),
              "改善して\n\n--- Current document ---\nline1\nline2\n");
    // Without a document the separator still ends the text.
    EXPECT_EQ(StdinText("p", ""), "p\n\n--- Current document ---\n");
}

TEST(Trim, RemovesWhiteSpaceAtBothEnds) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"  codex exec -\r\n", "codex exec -"},
        {"\u3000プロンプト\u3000", "プロンプト"},
        {"a b", "a b"},
        {" \t\n ", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Trim(c.in), c.out) << c.in;
}

TEST(DecodeOutput, KeepsUtf8AndDecodesShiftJis) {
    EXPECT_EQ(DecodeOutput("plain\nあ漢字\n"), "plain\nあ漢字\n");
    EXPECT_EQ(DecodeOutput("\x82\xA0\x8A\xBF\x8E\x9A\r\n"), "あ漢字\r\n");
    EXPECT_EQ(DecodeOutput("ok \xB1\xDD"), "ok ｱﾝ");
    EXPECT_EQ(DecodeOutput(""), "");
}

std::string Repeat(std::string_view unit, std::size_t n) {
    std::string s;
    s.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i) s += unit;
    return s;
}

TEST(Truncate, CutsLongOutputToCodePoints) {
    // At the byte limit nothing happens.
    const std::string atLimit(kOutputByteLimit, 'a');
    EXPECT_EQ(Truncate(atLimit), atLimit);
    // One byte over: the first 2097152 code points and the note.
    const std::string over = std::string(kOutputByteLimit, 'a') + "b";
    EXPECT_EQ(Truncate(over), std::string(kOutputKeptCodePoints, 'a') + "\n[Output truncated]");
    // Code points, not bytes: the cut falls after whole characters.
    std::string mixed = "x";  // (built by appending: GCC 12 warns wrongly on "x" + string)
    mixed += Repeat("あ", kOutputKeptCodePoints + 5);
    const std::string cut = Truncate(mixed);
    std::string want = "x";
    want += Repeat("あ", kOutputKeptCodePoints - 1);
    want += kTruncatedNote;
    EXPECT_EQ(cut, want);
    // Long in bytes but with fewer code points than are kept: nothing is cut, so nothing is
    // said to be.
    const std::string wide = Repeat("😀", kOutputByteLimit / 4 + 1);
    EXPECT_EQ(Truncate(wide), wide);
    // The start of a longer output: a character split at its end does not make it Shift-JIS.
    std::string start = Repeat("あ", kOutputKeptCodePoints + 10);
    start += "\xE3\x81";
    std::string shown = Repeat("あ", kOutputKeptCodePoints);
    shown += kTruncatedNote;
    EXPECT_EQ(DecodeOutput(start, true), shown);
    EXPECT_NE(DecodeOutput(start, false), shown) << "whole output that is not UTF-8 is Shift-JIS";
    // DecodeOutput cuts too.
    EXPECT_EQ(DecodeOutput(over).size(), kOutputKeptCodePoints + kTruncatedNote.size());
}

}  // namespace
}  // namespace tamsor::ai
