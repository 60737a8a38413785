/*
 * Checks how JSON text is reindented, compacted and refused, and how single records of JSON Lines
 * text are shown and replaced. Tables of inputs pin the exact output or error message, while
 * RandomJSON feeds valid and damaged documents to both FormatJSON() and the token-based formatter
 * in `detail`, which have to agree on result and message alike. Other tests drive the size limit,
 * the output in pieces and very deep nesting. The record functions work on one line of a larger
 * text, so their cases turn on what ends a line and on what happens to an index outside the text.
 */
#include "structured/json.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tamsor::structured {
namespace {

// `want` is the formatted text in the first table and the error message in the table of refusals.
struct Case {
    std::string in;
    std::string want;
};

TEST(FormatJSON, ReindentsTokenByToken) {
    const Case cases[] = {
        // key order, the empty array written with a space, one space after each colon
        {R"({"b":1,"a":[ ]})", "{\n  \"b\": 1,\n  \"a\": []\n}"},
        {"{}", "{}"},
        {"{ \n }", "{}"},
        {"[\t]", "[]"},
        {R"([1,[2,{"x":null}],{},[]])",
         "[\n  1,\n  [\n    2,\n    {\n      \"x\": null\n    }\n  ],\n  {},\n  []\n]"},
        // duplicate keys stay, in order
        {R"({"a":1,"a":2})", "{\n  \"a\": 1,\n  \"a\": 2\n}"},
        // escapes and number forms copied exactly
        {R"(["a\/b","\u00e9\u00E9","\"\\\b\f\n\r\t",1E+2,-0.0e-0,10,1.50])",
         "[\n  \"a\\/b\",\n  \"\\u00e9\\u00E9\",\n  \"\\\"\\\\\\b\\f\\n\\r\\t\",\n  1E+2,\n  "
         "-0.0e-0,\n  10,\n  1.50\n]"},
        // structural characters and white space inside strings are not layout
        {R"({" a , b ":"{[:,]}"})", "{\n  \" a , b \": \"{[:,]}\"\n}"},
        {"[\"\xE6\x97\xA5\xE6\x9C\xAC\x7F\"]", "[\n  \"\xE6\x97\xA5\xE6\x9C\xAC\x7F\"\n]"},
        // white space before the value dropped, after it kept
        {" \r\n\t[1]\n", "[\n  1\n]\n"},
        {"{\"a\" :\n 1 }  \t\r\n", "{\n  \"a\": 1\n}  \t\r\n"},
        // top-level scalars
        {"\"x\"", "\"x\""},
        {" 42 ", "42 "},
        {"true", "true"},
        {"-0", "-0"},
    };
    for (const auto& c : cases) {
        const Result<std::string> got = FormatJSON(c.in, "  ");
        // ASSERT leaves the test at the first refused case, because the value read on the next
        // line exists only on success.
        ASSERT_TRUE(got.ok()) << c.in << ": " << got.error().message();
        EXPECT_EQ(got.value(), c.want) << c.in;
    }
}

TEST(FormatJSON, UsesTheGivenIndentAndTwoSpacesForNone) {
    // The inner 1 is two levels deep and so gets two tabs.
    EXPECT_EQ(FormatJSON("[[1]]", "\t").value(), "[\n\t[\n\t\t1\n\t]\n]");
    EXPECT_EQ(FormatJSON("[[1]]", "").value(), "[\n  [\n    1\n  ]\n]");
}

TEST(FormatJSON, RefusesWhatRFC8259Refuses) {
    // The position is that of the first character that cannot continue the text; at the end of
    // input it is one past the last, so "tru" reports column 4. In "01" the 0 is already a
    // complete number, which makes the 1 a character after the top-level value. In the case with a
    // three-byte character the x is at column 5: quote, character, quote, space, x.
    const Case cases[] = {
        {"", "unexpected end of input at line 1, column 1"},
        {"  \n ", "unexpected end of input at line 2, column 2"},
        {"[1] [2]", "invalid character '[' after top-level value at line 1, column 5"},
        {"{}{}", "invalid character '{' after top-level value at line 1, column 3"},
        {"[1,]", "invalid character ']' looking for beginning of value at line 1, column 4"},
        {"{\"a\":1,}",
         "invalid character '}' looking for beginning of object key string at line 1, column 8"},
        {"{'a':1}",
         "invalid character ''' looking for beginning of object key string at line 1, column 2"},
        {"{\"a\" 1}", "invalid character '1' after object key at line 1, column 6"},
        {"{\"a\":1 \"b\":2}",
         "invalid character '\"' after object key:value pair at line 1, column 8"},
        {"[1 2]", "invalid character '2' after array element at line 1, column 4"},
        {"[1}", "invalid character '}' after array element at line 1, column 3"},
        {"01", "invalid character '1' after top-level value at line 1, column 2"},
        {"NaN", "invalid character 'N' looking for beginning of value at line 1, column 1"},
        {"-Infinity", "invalid character 'I' in numeric literal at line 1, column 2"},
        {"+1", "invalid character '+' looking for beginning of value at line 1, column 1"},
        {".5", "invalid character '.' looking for beginning of value at line 1, column 1"},
        {"1.e5",
         "invalid character 'e' after decimal point in numeric literal at line 1, column 3"},
        {"1e+", "unexpected end of input at line 1, column 4"},
        {"1ex", "invalid character 'x' in exponent of numeric literal at line 1, column 3"},
        {"-", "unexpected end of input at line 1, column 2"},
        {"tru", "unexpected end of input at line 1, column 4"},
        {"nul1", "invalid character '1' in literal null (expecting 'l') at line 1, column 4"},
        {"// note\n1", "invalid character '/' looking for beginning of value at line 1, column 1"},
        {"\"a\tb\"", "invalid character U+0009 in string literal at line 1, column 3"},
        {"\"a\nb\"", "invalid character U+000A in string literal at line 1, column 3"},
        {"\"\\x\"", "invalid character 'x' in string escape code at line 1, column 3"},
        {"\"\\u12g4\"",
         "invalid character 'g' in \\u hexadecimal character escape at line 1, column 6"},
        {"\"abc", "unexpected end of input at line 1, column 5"},
        {"[\n  1,\n  x]",
         "invalid character 'x' looking for beginning of value at line 3, column 3"},
        // columns count characters, not bytes
        {"\"\xE3\x81\x82\" x", "invalid character 'x' after top-level value at line 1, column 5"},
        // only the four JSON white-space characters separate tokens
        {"\xC2\xA0[1]",
         "invalid character '\xC2\xA0' (U+00A0) looking for beginning of value at line 1, column "
         "1"},
        {"\v1", "invalid character U+000B looking for beginning of value at line 1, column 1"},
        {"[\xFF]",
         "invalid character byte 0xFF looking for beginning of value at line 1, column 2"},
    };
    for (const auto& c : cases) {
        const Result<std::string> got = FormatJSON(c.in, "  ");
        // The message reads got.value(), which is fine here because googletest builds it only when
        // the assertion fails, and that is when a value exists.
        ASSERT_FALSE(got.ok()) << c.in << " formatted as " << got.value();
        EXPECT_EQ(got.error().message(), c.want) << c.in;
        // CompactJSON() has to refuse the same texts, though only the failure is compared, not its
        // message.
        EXPECT_FALSE(CompactJSON(c.in).ok()) << c.in;
    }
}

TEST(FormatJSON, RefusesOutputBeyondTheLimitInsteadOfGrowingWithoutBound) {
    // Indentation grows with depth: n nested arrays need about n*n indent units.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // With two spaces per level, n nested arrays format to 2*n*n bytes: 200 levels give 80000. The
    // limit of 81000 just admits that, and 5000 does not.
    EXPECT_TRUE(FormatJSON(deep, "  ", 200 * 200 * 2 + 1000).ok());
    const Result<std::string> small = FormatJSON(deep, "  ", 5000);
    ASSERT_FALSE(small.ok());
    EXPECT_EQ(small.error().message(), "formatted text would exceed 5000 bytes");
    // A huge indent at the default limit is refused after measuring, before allocating.
    const Result<std::string> huge = FormatJSON(deep, std::string(1 << 16, ' '));
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error().message(), "formatted text would exceed 1073741824 bytes");
}

// Random JSON with white space everywhere it may go, escapes, non-ASCII text and all number
// forms; mutate() then breaks some of it so that errors are compared too.
class RandomJSON {
public:
    // The seed makes a run repeatable with the same standard library. The distribution's algorithm
    // is left to each library, so another one may produce other documents.
    explicit RandomJSON(unsigned seed) : rnd_(seed) {}

    std::string Document() {
        std::string out;
        space(out);
        value(out, 0);
        space(out);
        return out;
    }

    // Makes one to three edits, each replacing, erasing or inserting a byte. The result may still
    // be valid JSON, so callers cannot take a mutated text for a broken one.
    std::string Mutate(std::string s) {
        // The literal is split before the final a because a hexadecimal escape takes in every hex
        // digit that follows, and \xE6a would not fit in one char.
        static const char kBytes[] =
            "{}[],:\"\\ \t\r\n0-.eE+tfnu\x01\xE6"
            "a";
        const int edits = pick(3) + 1;
        // Erasing can use up the text, and pick(0) would ask for the impossible range 0 to -1,
        // hence the check for an empty string.
        for (int k = 0; k < edits && !s.empty(); ++k) {
            const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(s.size())));
            // The 1 subtracted leaves out the terminating zero byte of the array.
            const char c = kBytes[pick(sizeof kBytes - 1)];
            switch (pick(3)) {
                case 0:
                    s[at] = c;
                    break;
                case 1:
                    s.erase(at, 1);
                    break;
                default:
                    s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), c);
            }
        }
        return s;
    }

    // Returns 0 to n - 1; both bounds of the distribution are inclusive, so n has to be at least
    // 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd_); }

private:
    void space(std::string& out) {
        // Three of the six entries are empty, so about half the gaps get no white space. The count
        // in the pick() below has to follow any change to the list.
        static const char* const kSpaces[] = {"", "", "", " ", "\n", "\r\n\t  "};
        out += kSpaces[pick(6)];
    }

    void string(std::string& out) {
        static const char* const kPieces[] = {
            "a",   "key",     "\xE6\x97\xA5", "\\\"",   "\\\\", "\\/",
            "\\n", "\\u00e9", "\\uD83D",      "{[,:]}", " ",    "0123456789abcdef"};
        out += '"';
        for (int n = pick(6); n > 0; --n) out += kPieces[pick(12)];
        out += '"';
    }

    void value(std::string& out, int depth) {
        static const char* const kScalars[] = {
            "0", "-0", "12.50", "1E+2", "-3.25e-10", "true", "false", "null", "123456789012345"};
        // Past depth 6 only strings and other scalars are chosen, so containers nest at most seven
        // deep and the recursion ends.
        const int kind = depth > 6 ? pick(2) : pick(4);
        if (kind == 0) return string(out);
        if (kind == 1) {
            out += kScalars[pick(9)];
            return;
        }
        const bool object = kind == 2;
        out += object ? '{' : '[';
        const int items = pick(5);
        for (int i = 0; i < items; ++i) {
            if (i > 0) out += ',';
            space(out);
            if (object) {
                string(out);
                space(out);
                out += ':';
                space(out);
            }
            value(out, depth + 1);
            space(out);
        }
        // Items bring their own white space, so this is needed only to produce empty containers
        // such as "[ ]".
        if (items == 0) space(out);
        out += object ? '}' : ']';
    }

    std::mt19937 rnd_;
};

TEST(FormatJSON, AgreesWithTheTokenLayoutOnRandomDocuments) {
    // `gen` also chooses the indent and the limit, so an extra pick() anywhere in the loop changes
    // all the documents after it.
    RandomJSON gen(18);
    const std::string indents[] = {"", "  ", "\t", "    "};
    int valid = 0;
    // Even rounds keep their 1500 documents intact, and 300 of those get a small limit. The other
    // 1200 should all format, which by itself satisfies the check for more than 1000 at the end.
    for (int i = 0; i < 3000; ++i) {
        std::string doc = gen.Document();
        if (i % 2 == 1) doc = gen.Mutate(doc);
        const std::string& indent = indents[gen.pick(4)];
        // Mostly no limit; sometimes one near the formatted size, so refusals are compared too.
        std::size_t max = kMaxFormattedSize;
        // The limit falls between 0 and three times the input size plus 7, so some documents fit
        // and others do not. Adding 8 keeps the argument of pick() positive even for an empty
        // document.
        if (i % 5 == 0)
            max = static_cast<std::size_t>(gen.pick(static_cast<int>(doc.size()) * 3 + 8));
        const Result<std::string> want = detail::FormatJSONByTokens(doc, indent, max);
        const Result<std::string> got = FormatJSON(doc, indent, max);
        // Success is compared first, since reading a value or an error below makes sense only when
        // both sides went the same way.
        ASSERT_EQ(got.ok(), want.ok()) << doc;
        if (want.ok()) {
            ++valid;
            ASSERT_EQ(got.value(), want.value()) << doc;
        } else {
            ASSERT_EQ(got.error().message(), want.error().message()) << doc;
        }
    }
    EXPECT_GT(valid, 1000);  // the mutations must not leave too few valid documents
}

TEST(FormatJSON, WritesLargeDocumentsInPiecesThatJoinToTheWholeText) {
    // Long enough for many pieces, with a string longer than one piece.
    std::string doc = "[";
    // Each record ends in a comma, which is valid only because the long string appended after the
    // loop is the last element.
    for (int i = 0; i < 20000; ++i)
        doc += R"({"id": )" + std::to_string(i) + R"(, "v": [true, null]},)";
    doc += '"' + std::string(200000, 'x') + "\"]";
    const Result<std::string> whole = FormatJSON(doc, "  ");
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole.value(), detail::FormatJSONByTokens(doc, "  ").value());
    std::string joined;
    std::size_t pieces = 0;
    // The callback returns true to go on. A piece holds at most 65536 bytes, so the string of
    // 200000 has to be split over at least four.
    const Status streamed = FormatJSONTo(doc, "  ", [&](std::string_view piece) {
        EXPECT_LE(piece.size(), 64u * 1024);
        joined.append(piece);
        ++pieces;
        return true;
    });
    ASSERT_TRUE(streamed.ok());
    // The records alone format to over 1.2 million bytes, so pieces of at most 64 KiB must number
    // well above ten.
    EXPECT_GT(pieces, 10u);
    EXPECT_EQ(joined, whole.value());
    // Deep nesting formats to far more than its input: past the first guess the exact size is
    // measured and the text still comes out whole.
    const std::string deep = std::string(1500, '[') + std::string(1500, ']');
    const Result<std::string> wide = FormatJSON(deep, "  ");
    ASSERT_TRUE(wide.ok());
    // 1500 levels give 2*1500*1500 = 4500000 bytes from an input of 3000, just over the 4194304
    // tested here.
    EXPECT_GT(wide.value().size(), std::size_t{4} << 20);
    EXPECT_EQ(wide.value(), detail::FormatJSONByTokens(deep, "  ").value());
    // A writer that fails stops the formatting with an error, not a success.
    const Status failed = FormatJSONTo(doc, "  ", [](std::string_view) { return false; });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "cannot write the formatted text");
}

TEST(CompactJSON, DropsWhiteSpaceOutsideStringsAndHandlesDeepNesting) {
    EXPECT_EQ(CompactJSON(" {\n  \"a\" : [ 1 , \" x \" ],\r\n\t\"b\":{ } } \n").value(),
              "{\"a\":[1,\" x \"],\"b\":{}}");
    // Nesting far deeper than any call stack could take.
    const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
    const Result<std::string> got = CompactJSON(deep);
    ASSERT_TRUE(got.ok());
    // The input has no white space, so the compact form must equal it byte for byte.
    EXPECT_EQ(got.value(), deep);
}

TEST(FormatJSONLRecord, ClampsTheIndexAndFormatsThatLine) {
    struct RecordCase {
        std::string text;
        long long index;
        long long wantIndex;
        std::string want;  // formatted record, or the error message when error is set
        bool error;
    } cases[] = {
        {"{\"a\":1}\n[2]\n\"x\"", 7, 2, "\"x\"", false},
        {"{\"a\":1}\n[2]\n\"x\"", -3, 0, "{\n  \"a\": 1\n}", false},
        {"{\"a\":1}\n[2]\n\"x\"", 1, 1, "[\n  2\n]", false},
        {"[1]\r\n[2]\r\n", 1, 1, "[\n  2\n]", false},
        // Unicode white space (ideographic space, no-break space) trimmed from both ends
        {"\xE3\x80\x80[1]\xC2\xA0\t", 0, 0, "[\n  1\n]", false},
        {"[1]\n   \n[3]", 1, 1, "empty JSONL record", true},
        // a final line break leaves an empty last line, which clamping can land on
        {"[1]\n[2]\n", 9, 2, "empty JSONL record", true},
        {"", 0, 0, "empty JSONL record", true},
        // a lone CR does not end a record
        {"[1]\r[2]", 1, 0, "invalid character '[' after top-level value at line 1, column 5", true},
        {"[1]\n{\"a\":}", 1, 1,
         "invalid character '}' looking for beginning of value at line 1, column 6", true},
    };
    for (const auto& c : cases) {
        const JSONLRecord got = FormatJSONLRecord(c.text, c.index);
        // The index actually used is reported even when the record cannot be formatted.
        EXPECT_EQ(got.Index, c.wantIndex) << c.text << " @" << c.index;
        if (c.error) {
            ASSERT_FALSE(got.Text.ok()) << c.text << " @" << c.index;
            EXPECT_EQ(got.Text.error().message(), c.want);
        } else {
            ASSERT_TRUE(got.Text.ok()) << c.text << ": " << got.Text.error().message();
            EXPECT_EQ(got.Text.value(), c.want);
        }
    }
}

TEST(ReplaceJSONLRecord, WritesACompactLineWithTheTextsOwnLineEnding) {
    // The record is given as an editor would show it, spread over lines and ending in a line
    // break; both have to go, while the spaces inside " x " stay.
    const std::string record = "{\n  \"a\": [1, 2],\n  \"s\": \" x \"\n}\n";
    const std::string compact = R"({"a":[1,2],"s":" x "})";
    // Lines that are not replaced need not be JSON, as "a" and "b" show. Here a lone CR does
    // separate lines, unlike in FormatJSONLRecord(), and is kept as the ending if the text has no
    // other. The empty line after a final break counts as a record, so index 2 of a text with two
    // ended lines adds a third.
    struct ReplaceCase {
        std::string text;
        long long index;
        std::string want;
    } cases[] = {
        {"{\"a\":1}\r\n{\"b\":2}\r\n", 0, compact + "\r\n{\"b\":2}\r\n"},
        {"{\"a\":1}\r\n{\"b\":2}\r\n", 2, "{\"a\":1}\r\n{\"b\":2}\r\n" + compact},
        // one CR LF anywhere makes every line end CR LF
        {"a\r\nb\nc\rd", 3, "a\r\nb\r\nc\r\n" + compact},
        {"a\nb", 1, "a\n" + compact},
        {"a\rb\r", 0, compact + "\rb\r"},
        {"", 0, compact},
    };
    for (const auto& c : cases) {
        const Result<std::string> got = ReplaceJSONLRecord(c.text, c.index, record);
        ASSERT_TRUE(got.ok()) << c.text << ": " << got.error().message();
        EXPECT_EQ(got.value(), c.want) << c.text << " @" << c.index;
    }
}

TEST(ReplaceJSONLRecord, RefusesBadIndexesAndInvalidRecords) {
    const std::string text = "[1]\r\n[2]\r\n[3]";
    // The three records have indexes 0 to 2. Writing does not clamp as reading does, since that
    // would overwrite a record the caller did not name.
    for (long long index : {3LL, 4LL, -1LL}) {
        const Result<std::string> got = ReplaceJSONLRecord(text, index, "[0]");
        ASSERT_FALSE(got.ok()) << index;
        EXPECT_EQ(got.error().message(), "record out of bounds");
    }
    // the record is read first, so its own fault is the one reported
    for (long long index : {0LL, 3LL}) {
        const Result<std::string> got = ReplaceJSONLRecord(text, index, "[1] [2]");
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error().message(),
                  "invalid character '[' after top-level value at line 1, column 5");
    }
    // A blank record is refused too, so replacing with nothing cannot be used to empty a line.
    EXPECT_EQ(ReplaceJSONLRecord(text, 0, "  ").error().message(),
              "unexpected end of input at line 1, column 3");
}

}  // namespace
}  // namespace tamsor::structured
