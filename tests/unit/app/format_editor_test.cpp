/*
 * Checks the formatted-editing window for JSON, XML and JSONL without opening one: each test calls
 * plain functions with literal input and compares what comes back. Text goes out through
 * FormatForWindow, which indents it for editing, and returns through ApplyFormattedText, which
 * checks the edit and gives the whole new document or an error. For JSONL both work on one record,
 * chosen by a zero-based number that counts blank lines too, and NextRecord steps through the same
 * numbering. The remaining tests cover titles, button places and the zoom ratio.
 */
#include "app/format_editor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tamsor::app {
namespace {

TEST(FormatWindowTitle, NamesTheLanguageOrTheRecordNumber) {
    EXPECT_EQ(FormatWindowTitle("JSON"), "Tamsor Editor · JSON整形編集");
    EXPECT_EQ(FormatWindowTitle("XML"), "Tamsor Editor · XML整形編集");
    // The record number is zero-based in code and one-based in the title, so 5 shows as 6.
    EXPECT_EQ(JSONLRecordTitle(0), "Tamsor Editor · JSONL レコード 1");
    EXPECT_EQ(JSONLRecordTitle(5), "Tamsor Editor · JSONL レコード 6");
}

TEST(IsFormattedLanguage, OnlyJSONXMLAndJSONL) {
    for (const char* yes : {"JSON", "XML", "JSONL"}) EXPECT_TRUE(IsFormattedLanguage(yes)) << yes;
    // The match is exact: lowercase "json" and an empty name are refused.
    for (const char* no : {"Markdown", "CSV", "TSV", "Plain Text", "json", ""}) {
        EXPECT_FALSE(IsFormattedLanguage(no)) << no;
    }
}

TEST(LayOutFormatWindow, EditorAboveTheButtonStrip) {
    const FormatWindowLayout l = LayOutFormatWindow(924, 671);
    const auto same = [](const Box& b, Box want) {
        return b.x == want.x && b.y == want.y && b.width == want.width && b.height == want.height;
    };
    // The strip takes the bottom 47 pixels: 671 - 47 = 624 for the editor, and the buttons start
    // 10 below that, at 634.
    EXPECT_TRUE(same(l.editor, {0, 0, 924, 624}));
    EXPECT_TRUE(same(l.apply, {643, 634, 170, 28}));
    EXPECT_TRUE(same(l.close, {821, 634, 96, 28}));
    EXPECT_TRUE(same(l.previous, {10, 634, 120, 28}));
    EXPECT_TRUE(same(l.next, {139, 634, 120, 28}));
    // The strip's buttons do not overlap at the window's size.
    EXPECT_LE(l.apply.x + l.apply.width, l.close.x);
    EXPECT_LE(l.next.x + l.next.width, l.apply.x);
}

TEST(ZoomFraction, LowestTerms) {
    struct Case {
        int zoom, numerator, denominator;
    } cases[] = {{100, 1, 1}, {110, 11, 10}, {50, 1, 2}, {300, 3, 1}, {90, 9, 10}, {125, 5, 4}};
    for (const auto& c : cases) {
        const ZoomRatio r = ZoomFraction(c.zoom);
        EXPECT_EQ(r.numerator, c.numerator) << c.zoom;
        EXPECT_EQ(r.denominator, c.denominator) << c.zoom;
    }
}

TEST(FormatForWindow, ByLanguage) {
    // The record number 9 has no meaning for JSON, so Record comes back as 0.
    const Formatted json = FormatForWindow("JSON", R"({"a":[1,{}]})", 9);
    ASSERT_TRUE(json.Text);
    EXPECT_EQ(json.Text.value(), "{\n  \"a\": [\n    1,\n    {}\n  ]\n}");
    EXPECT_EQ(json.Record, 0);

    const Formatted xml = FormatForWindow("XML", "<r><c/></r>", 3);
    ASSERT_TRUE(xml.Text);
    // An empty element comes back as a start and end tag pair, not in its short form.
    EXPECT_EQ(xml.Text.value(), "<r>\n  <c></c>\n</r>");

    const Formatted doctype = FormatForWindow("XML", "<!DOCTYPE r><r/>", 0);
    ASSERT_FALSE(doctype.Text);
    EXPECT_EQ(doctype.Text.error().message(), "DTD is not supported in formatted mode");

    const std::string jsonl = "{\"n\":1}\n{\"n\":2}\n\n{\"n\":4}";
    // The blank third line counts as record 2, which makes the fourth line record 3.
    const Formatted fourth = FormatForWindow("JSONL", jsonl, 3);
    ASSERT_TRUE(fourth.Text);
    EXPECT_EQ(fourth.Text.value(), "{\n  \"n\": 4\n}");
    EXPECT_EQ(fourth.Record, 3);
    // A number past the end falls back to the last record, here 40 to 3; ApplyFormattedText
    // refuses such a number instead.
    const Formatted clamped = FormatForWindow("JSONL", jsonl, 40);
    EXPECT_EQ(clamped.Record, 3);
    const Formatted blank = FormatForWindow("JSONL", jsonl, 2);
    ASSERT_FALSE(blank.Text);
    EXPECT_EQ(blank.Text.error().message(), "empty JSONL record");

    EXPECT_FALSE(FormatForWindow("Markdown", "# a", 0).Text);
}

TEST(ApplyFormattedText, ChecksAndGivesTheNewDocumentText) {
    struct Case {
        std::string name, language, source;
        long long record;
        std::string edited;
        std::optional<std::string> want;  // none: refused
    } cases[] = {
        {"JSON applied as left, not re-indented", "JSON", "{}", 0, "{ \"a\" :1 }\n",
         "{ \"a\" :1 }\n"},
        {"invalid JSON", "JSON", "{}", 0, "{\"a\":}", std::nullopt},
        {"two JSON values", "JSON", "{}", 0, "1 2", std::nullopt},
        {"XML applied as left", "XML", "<r/>", 0, "<r>\n<c/></r>", "<r>\n<c/></r>"},
        {"unclosed XML", "XML", "<r/>", 0, "<r><c></r>", std::nullopt},
        {"XML with a DOCTYPE", "XML", "<r/>", 0, "<!DOCTYPE r><r/>", std::nullopt},
        {"JSONL record written back compact", "JSONL", "{\"a\":1}\r\n{\"b\":2}\r\n", 1,
         "{\n  \"b\": 3,\n  \"c\": [ ]\n}", "{\"a\":1}\r\n{\"b\":3,\"c\":[]}\r\n"},
        {"invalid JSONL record", "JSONL", "{\"a\":1}", 0, "{", std::nullopt},
        {"JSONL record out of bounds", "JSONL", "{\"a\":1}", 1, "{}", std::nullopt},
        {"other language", "Markdown", "x", 0, "x", std::nullopt},
    };
    for (const auto& c : cases) {
        const Result<std::string> got =
            ApplyFormattedText(c.language, c.source, c.record, c.edited);
        // ASSERT ends the whole test at the first wrong outcome, so value() is not read from an
        // error nor error() from a success.
        if (c.want) {
            ASSERT_TRUE(got) << c.name << ": " << got.error().message();
            EXPECT_EQ(got.value(), *c.want) << c.name;
        } else {
            ASSERT_FALSE(got) << c.name;
            EXPECT_FALSE(got.error().message().empty()) << c.name;
        }
    }
}

TEST(NextRecord, SkipsBlankLinesAndStopsAtTheEnds) {
    // Record 2 holds only a space and a tab and counts as blank, so a step from 1 lands on 4. The
    // final line break opens an empty record 6, which is why 5 has no next record.
    const std::string text = "{}\r\n{}\n \t\n\n{}\n{}\n";  // records 0, 1, 4, 5; 6 is empty
    struct Case {
        long long from;
        int direction;
        std::optional<long long> want;
    } cases[] = {
        {0, 1, 1},
        {1, 1, 4},
        {4, 1, 5},
        {5, 1, std::nullopt},
        {4, -1, 1},
        {1, -1, 0},
        {0, -1, std::nullopt},
        {3, 1, 4},
        {6, -1, 5},
        {1, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextRecord(text, c.from, c.direction), c.want) << c.from << " by " << c.direction;
    }
    EXPECT_EQ(NextRecord("{}", 0, 1), std::nullopt);
}

}  // namespace
}  // namespace tamsor::app
