// Reading CSV and TSV leniently and writing them back with RFC 4180 quoting.
#include "document/delimited.h"

#include <gtest/gtest.h>

namespace tamsor::document {
namespace {

// Checks the reader and the writer of delimited text, first each alone against tables of fixed
// cases, then one after the other. ParseDelimited takes the text and a flag that picks tab over
// comma, and returns a Result whose value may be taken once ok holds. WriteDelimited takes rows,
// the same flag and the line break that ends a record. The trips through both show which texts
// come back byte for byte and which lose quotes, blank lines or a row.
TEST(ParseDelimited, ReadsRecordsByTheLenientRules) {
    const struct {
        const char* name;
        std::string text;
        bool tsv;
        // Fields as they stand after unquoting. A CRLF inside quotes comes back as a single LF,
        // while a CR between other characters is kept as it is.
        Rows rows;
    } cases[] = {
        {"empty", "", false, {}},
        {"only blank lines", "\n\r\n\n", false, {}},
        {"crlf and a last line without break", "a,b\r\nc,d", false, {{"a", "b"}, {"c", "d"}}},
        {"blank lines vanish", "a\n\n\r\nb\n", false, {{"a"}, {"b"}}},
        {"spaces are a record", "  \n", false, {{"  "}}},
        {"trailing separator", "a,\n,\n", false, {{"a", ""}, {"", ""}}},
        {"ragged rows", "a\nb,c,d\n", false, {{"a"}, {"b", "c", "d"}}},
        {"two quotes", "\"\"\n", false, {{""}}},
        {"quote inside unquoted", "ab\"c,d\n", false, {{"ab\"c", "d"}}},
        {"lenient quote", "\"ab\"c,d\n", false, {{"ab\"c", "d"}}},
        {"stray quote at the end", "\"ab\"c,d", false, {{"ab\"c", "d"}}},
        {"quotes after a stray one", "\"a\"b\"\"c\",\"x,y\"z\n", false, {{"a\"b\"c", "x,y\"z"}}},
        {"stray quote in a later line", "\"a\nb\"c\nd\n", false, {{"a\nb\"c"}, {"d"}}},
        {"doubled quote", "\"say \"\"hi\"\"\",x\n", false, {{"say \"hi\"", "x"}}},
        {"space then quote is unquoted", " \"a\",b\n", false, {{" \"a\"", "b"}}},
        {"quoted line break", "\"a\r\nb\",c\r\nd\r\n", false, {{"a\nb", "c"}, {"d"}}},
        {"blank line inside quotes", "\"a\n\nb\"\n", false, {{"a\n\nb"}}},
        {"end inside quotes", "x,\"abc", false, {{"x", "abc"}}},
        {"end inside quotes after break", "\"abc\n", false, {{"abc\n"}}},
        {"last CR dropped", "a,b\r", false, {{"a", "b"}}},
        {"lone CR is a character", "a\rb\rc\n", false, {{"a\rb\rc"}}},
        {"quote then CR", "\"a\"\rb\n", false, {{"a\"\rb"}}},
        {"tsv", "a\tb,c\n\"d\te\"\tf\n", true, {{"a", "b,c"}, {"d\te", "f"}}},
        {"tab in csv", "a\tb,c\n", false, {{"a\tb", "c"}}},
        {"utf-8", "\xE6\xBC\xA2,\xE3\x80\x80x\n", false, {{"\xE6\xBC\xA2", "\xE3\x80\x80x"}}},
    };
    for (const auto& c : cases) {
        Result<Rows> rows = ParseDelimited(c.text, c.tsv);
        ASSERT_TRUE(rows.ok()) << c.name;
        EXPECT_EQ(rows.value(), c.rows) << c.name;
    }
}

TEST(ParseDelimited, StopsOneRecordPastTheRowLimit) {
    std::string text;
    // Each pass adds one record but three line breaks: one inside the quotes, one ending the
    // record and one for the blank line. The limit must therefore count records, not lines.
    for (std::size_t i = 0; i < kMaxRows; ++i)
        text += "r,\"q\nq\"\r\n\r\n";  // blank lines are free
    Result<Rows> full = ParseDelimited(text, false);
    ASSERT_TRUE(full.ok());
    // The loop is sized by kMaxRows, so this literal is what pins the limit itself: a changed
    // constant fails here.
    EXPECT_EQ(full.value().size(), 250000u);
    EXPECT_EQ(full.value().back(), (std::vector<std::string>{"r", "q\nq"}));

    // A last record with no line break after it counts too, making 250001.
    text += "one more";
    Result<Rows> over = ParseDelimited(text, false);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().message(), "row limit exceeded");
}

TEST(WriteDelimited, QuotesOnlyWhatNeedsQuotes) {
    const struct {
        const char* name;
        Rows rows;
        bool tsv;
        // Ends each record and also replaces breaks inside quoted fields. With CRLF an inner LF
        // becomes CRLF and a lone CR is dropped, so e, CR, f is written as ef; with LF that lone
        // CR stays.
        std::string newline;
        std::string text;
    } cases[] = {
        {"nothing", {}, false, "\r\n", ""},
        {"empty rows", {{}, {""}, {"a"}}, false, "\n", "\n\na\n"},
        {"plain", {{"a", "b"}, {"c"}}, false, "\r\n", "a,b\r\nc\r\n"},
        {"separator and quote",
         {{"a,b", "say \"hi\""}},
         false,
         "\n",
         "\"a,b\",\"say \"\"hi\"\"\"\n"},
        {"leading spaces",
         {{" a", "\xE3\x80\x80x", "\xC2\xA0y", "\tz", "mid dle"}},
         false,
         "\n",
         "\" a\",\"\xE3\x80\x80x\",\"\xC2\xA0y\",\"\tz\",mid dle\n"},
        {"backslash dot", {{"\\.", "\\.x"}}, false, "\n", "\"\\.\",\\.x\n"},
        {"comma in tsv", {{"a,b", "c\td"}}, true, "\n", "a,b\t\"c\td\"\n"},
        {"tab in csv", {{"a\tb"}}, false, "\n", "a\tb\n"},
        {"break with crlf",
         {{"a\nb", "c\r\nd", "e\rf"}},
         false,
         "\r\n",
         "\"a\r\nb\",\"c\r\nd\",\"ef\"\r\n"},
        {"break with lf", {{"a\nb", "e\rf"}}, false, "\n", "\"a\nb\",\"e\rf\"\n"},
        {"break with cr", {{"a\nb", "c"}, {"d"}}, false, "\r", "\"a\rb\",c\rd\r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteDelimited(c.rows, c.tsv, c.newline), c.text) << c.name;
    }
}

TEST(Delimited, RoundTripsWellFormedRfc4180) {
    const std::string rfc =
        "id,name,note\r\n"
        "1,\"Smith, J\",\"said \"\"hi\"\"\"\r\n"
        "2,\"two\r\nlines\",\r\n"
        "3,,\" padded\"\r\n"
        ",\xE6\xBC\xA2\xE5\xAD\x97,\"\\.\"\r\n";
    Result<Rows> rows = ParseDelimited(rfc, false);
    ASSERT_TRUE(rows.ok());
    // Equality holds because each quoted field here needs its quotes and no line is blank. The
    // break in the two-line field is read as LF and turns back into CRLF because CRLF is passed
    // here.
    EXPECT_EQ(WriteDelimited(rows.value(), false, "\r\n"), rfc);

    // Needless quotes and blank lines do not survive; everything else does.
    Result<Rows> loose = ParseDelimited("\"a\",\"b\"\r\n\r\nc,d\r\n", false);
    ASSERT_TRUE(loose.ok());
    EXPECT_EQ(WriteDelimited(loose.value(), false, "\r\n"), "a,b\r\nc,d\r\n");

    // A row of one empty field writes as an empty line, which the next reading drops.
    Result<Rows> quotes = ParseDelimited("\"\"\n", false);
    ASSERT_TRUE(quotes.ok());
    const std::string written = WriteDelimited(quotes.value(), false, "\n");
    EXPECT_EQ(written, "\n");
    EXPECT_TRUE(ParseDelimited(written, false).value().empty());
}

TEST(Delimited, WrittenFieldsReadBackUnchanged) {
    // No field holds a CR and no row is a single empty field, two things a trip can change. The
    // empty field that ends the first row survives because it has neighbours.
    const Rows rows = {
        {"a", "b,c", "\"q\"", " lead", "x\ny", "\\.", ""},
        {"\t", "\xE3\x80\x80", "end\""},
    };
    for (const bool tsv : {false, true}) {
        // A lone CR is not tried as the line break: the reader takes it as a character, so the
        // rows would run together.
        for (const char* newline : {"\n", "\r\n"}) {
            Result<Rows> back = ParseDelimited(WriteDelimited(rows, tsv, newline), tsv);
            ASSERT_TRUE(back.ok());
            EXPECT_EQ(back.value(), rows) << tsv << ::testing::PrintToString(newline);
        }
    }
}

}  // namespace
}  // namespace tamsor::document
