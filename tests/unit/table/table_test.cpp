// The table model: captions and widths, reading with record starts, and the lossless
// write-back of one cell.
#include "table/table.h"

#include <gtest/gtest.h>

#include <random>

#include "document/delimited.h"
#include "document/document.h"
#include "support/temp_dir.h"

namespace tamsor::table {
namespace {

using document::Rows;

TEST(ColumnCaption, SpreadsheetLetters) {
    const struct {
        int column;  // from 1, as a user counts
        const char* caption;
    } cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},  {52, "AZ"},
                 {53, "BA"}, {256, "IV"}, {703, "AAA"}};
    for (const auto& c : cases) EXPECT_EQ(ColumnCaption(c.column - 1), c.caption) << c.column;
    EXPECT_EQ(ColumnCaption(-1), "");
}

TEST(ColumnWidth, FollowsTheZoom) {
    EXPECT_EQ(ColumnWidth(100), 140);
    EXPECT_EQ(ColumnWidth(150), 210);
    EXPECT_EQ(ColumnWidth(50), 70);
    // The width is scaled by current over previous and a half is rounded up: 75 times 110 over 100
    // is 82.5 and gives 83. The product 90000 is capped at 32767. A previous zoom of 0 cannot be
    // divided by and leaves the width at 140.
    const struct {
        int width, previous, current, want;
    } cases[] = {
        {140, 100, 150, 210},     {210, 150, 100, 140}, {140, 100, 110, 154}, {75, 100, 110, 83},
        {30000, 100, 300, 32767}, {140, 0, 150, 140},   {140, 100, 100, 140},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RescaledColumnWidth(c.width, c.previous, c.current), c.want)
            << c.width << " from " << c.previous << " to " << c.current;
    }
}

// An empty table still has one column, and a row of 300 fields is cut to 256.
TEST(ColumnCount, MostFieldsWithinTheGrid) {
    EXPECT_EQ(ColumnCount({}), 1u);
    EXPECT_EQ(ColumnCount({{"a"}, {"a", "b", "c"}, {"a", "b"}}), 3u);
    Rows wide{std::vector<std::string>(300, "x")};
    EXPECT_EQ(ColumnCount(wide), 256u);
}

// Every record start re-reads as its row, and the rows are what ParseDelimited reads.
void ExpectInStep(const std::string& text, const Rows& rows, const Layout& layout, bool tsv,
                  const std::string& what) {
    // ParseDelimited vouches for the rows, then a fresh Read for the starts. After a commit, a
    // start that was not moved along with the text shows up here.
    Result<Rows> parsed = document::ParseDelimited(text, tsv);
    ASSERT_TRUE(parsed.ok()) << what;
    EXPECT_EQ(parsed.value(), rows) << what;
    Result<Parsed> read = Read(text, tsv);
    ASSERT_TRUE(read.ok()) << what;
    EXPECT_EQ(read.value().layout.starts, layout.starts) << what;
}

TEST(Read, SameRowsAsTheReaderAndWhereEachStarts) {
    // Starts are byte offsets, and blank lines make no row. In the fourth case a takes offset 0,
    // three line breaks fill 1 to 4 and b starts at 5. A break inside quotes does not end the
    // record, so the second row of the fifth case starts at 9.
    const struct {
        std::string text;
        bool tsv;
        std::vector<std::size_t> starts;
    } cases[] = {
        {"", false, {}},
        {"\n\r\n", false, {}},
        {"a,b\r\nc,d", false, {0, 5}},
        {"a\n\n\r\nb\n", false, {0, 5}},
        {"\"x\ny\",1\n\n2\n", false, {0, 9}},
        {"\"a\"b,c\nd\n", false, {0, 7}},
        {"a\tb\n\"c\td\"\te\n", true, {0, 4}},
    };
    for (const auto& c : cases) {
        Result<Parsed> read = Read(c.text, c.tsv);
        ASSERT_TRUE(read.ok()) << c.text;
        EXPECT_EQ(read.value().layout.starts, c.starts) << c.text;
        EXPECT_EQ(read.value().rows, document::ParseDelimited(c.text, c.tsv).value()) << c.text;
    }
}

TEST(Read, RowLimitAsTheReader) {
    std::string text;
    for (std::size_t i = 0; i < document::kMaxRows; ++i) text += "r\n";
    Result<Parsed> full = Read(text, false);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full.value().rows.size(), document::kMaxRows);
    // The blank lines make no row; the text after them is the row over the limit.
    text += "\n\none more\n";
    Result<Parsed> over = Read(text, false);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().message(), "row limit exceeded");
}

TEST(QuoteField, AsTheWriterQuotes) {
    // Quotes are needed for the separator of the format in use, a quote, a line break, white space
    // at the start (the ideographic space included) and the value made of a backslash and a dot. A
    // tab is therefore bare in CSV and a comma bare in TSV. Breaks inside a value are rewritten to
    // lineBreak.
    const struct {
        const char* value;
        bool tsv;
        const char* lineBreak;
        const char* want;
    } cases[] = {
        {"plain", false, "\n", "plain"},
        {"", false, "\n", ""},
        {"a,b", false, "\n", "\"a,b\""},
        {"a,b", true, "\n", "a,b"},
        {"a\tb", true, "\n", "\"a\tb\""},
        {"a\tb", false, "\n", "a\tb"},
        {"say \"hi\"", false, "\n", "\"say \"\"hi\"\"\""},
        {"1\n2", false, "\r\n", "\"1\r\n2\""},
        {"1\r\n2", false, "\n", "\"1\n2\""},
        {" lead", false, "\n", "\" lead\""},
        {"\xE3\x80\x80x", false, "\n", "\"\xE3\x80\x80x\""},
        {"mid dle", false, "\n", "mid dle"},
        {"\\.", false, "\n", "\"\\.\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteField(c.value, c.tsv, c.lineBreak), c.want) << c.value;
        // What is written reads back as the value (line breaks as LF).
        std::string written = QuoteField(c.value, c.tsv, c.lineBreak) + (c.tsv ? "\tz" : ",z");
        std::vector<std::string> fields;
        // The second field z shows that the quoting ends where it should: a,b left bare would read
        // as three fields, and a quote left open would swallow the z.
        document::ReadRecord(written, 0, c.tsv, fields, nullptr);
        std::string value = c.value;
        // The reader gives CR LF as LF, so the CR is taken out of the expected value too, one pair
        // in each pass.
        for (std::size_t p; (p = value.find("\r\n")) != std::string::npos;) value.erase(p, 1);
        ASSERT_EQ(fields.size(), 2u) << c.value;
        EXPECT_EQ(fields[0], value);
    }
}

struct CommitCase {
    const char* name;
    std::string text;
    bool tsv;
    // Both count from 0, and row counts records, not lines: in the case with blank lines, row 1 is
    // c,d.
    std::size_t row, column;
    std::string value;
    std::string want;
    const char* lineBreak = "\n";
};

TEST(SheetCommit, ChangesOnlyTheCellsBytes) {
    // A commit to a missing column pads its own row only: d at column 2 needs two separators and
    // becomes d,,X. Emptying the only cell of a row writes a pair of quotes, because nothing at
    // all would leave a blank line, which reads as no row. Padding behind a quote left open first
    // rewrites that field as ab, as the added separator would otherwise belong to it.
    const CommitCase cases[] = {
        {"unneeded quotes stay", "\"a\",\"b\",\"c\"\n\"d\",\"e\",\"f\"\n", false, 0, 1, "X",
         "\"a\",X,\"c\"\n\"d\",\"e\",\"f\"\n"},
        {"blank lines stay", "a,b\n\n\r\n\nc,d\n", false, 1, 0, "Z", "a,b\n\n\r\n\nZ,d\n"},
        {"no final line break stays", "a,b\nc,d", false, 1, 1, "Q", "a,b\nc,Q"},
        {"CR LF inside quotes stays", "\"x\r\ny\",1\r\n2,3\r\n", false, 1, 0, "9",
         "\"x\r\ny\",1\r\n9,3\r\n"},
        {"beside a CR LF field", "\"x\r\ny\",1\r\n2,3\r\n", false, 0, 1, "7",
         "\"x\r\ny\",7\r\n2,3\r\n"},
        {"short row stays", "a,b,c\nd\ne,f,g\n", false, 2, 0, "E", "a,b,c\nd\nE,f,g\n"},
        {"separator quoted", "a,b\n", false, 0, 0, "x,y", "\"x,y\",b\n"},
        {"quote quoted", "a,b\n", false, 0, 1, "say \"hi\"", "a,\"say \"\"hi\"\"\"\n"},
        {"line break quoted", "a,b\n", false, 0, 0, "1\n2", "\"1\n2\",b\n"},
        {"line break as CR LF", "a,b\r\n", false, 0, 0, "1\r\n2", "\"1\r\n2\",b\r\n", "\r\n"},
        {"CR read as a break", "a,b\n", false, 0, 1, "1\r2", "a,\"1\n2\"\n"},
        {"TSV tab quoted", "a\tb\n", true, 0, 1, "x\ty", "a\t\"x\ty\"\n"},
        {"TSV comma bare", "a\tb\n", true, 0, 0, "1,2", "1,2\tb\n"},
        {"leading space quoted", "a,b\n", false, 0, 0, " x", "\" x\",b\n"},
        {"quoted cell emptied", "\"a\",b\n", false, 0, 0, "", ",b\n"},
        {"only cell emptied stays a row", "a\nb\n", false, 0, 0, "", "\"\"\nb\n"},
        {"quotes dropped where edited", "\"a\",\"b\"\n", false, 0, 0, "c", "c,\"b\"\n"},
        {"stray quote field", "\"ab\"c,d\n", false, 0, 0, "q", "q,d\n"},
        {"after a stray quote field", "\"ab\"c,d\n", false, 0, 1, "e", "\"ab\"c,e\n"},
        {"last field left open", "x,\"ab", false, 0, 1, "z", "x,z"},
        {"pads the short row only", "a,b,c\nd\ne,f,g\n", false, 1, 2, "X", "a,b,c\nd,,X\ne,f,g\n"},
        {"pads before a CR LF", "a\r\nb\r\n", false, 0, 2, "z", "a,,z\r\nb\r\n"},
        {"pads without a final break", "a\nb", false, 1, 1, "c", "a\nb,c"},
        {"pads TSV", "a\n", true, 0, 1, "b", "a\tb\n"},
        {"pads with a quoted value", "a\n", false, 0, 1, "b,c", "a,\"b,c\"\n"},
        {"pads after a quote left open", "x,\"ab", false, 0, 2, "c", "x,ab,c"},
        {"japanese", "\xE5\x90\x8D,\xE5\x80\xA4\n", false, 0, 1, "\xE3\x81\x82",
         "\xE5\x90\x8D,\xE3\x81\x82\n"},
    };
    for (const auto& c : cases) {
        Result<Parsed> read = Read(c.text, c.tsv);
        ASSERT_TRUE(read.ok()) << c.name;
        std::string text = c.text;
        Parsed p = std::move(read).value();
        Sheet sheet{text, p.rows, p.layout, c.tsv, c.lineBreak};
        const CellCommit done = sheet.Commit(c.row, c.column, c.value);
        EXPECT_TRUE(done.changed) << c.name;
        EXPECT_EQ(text, c.want) << c.name;
        EXPECT_EQ(text.substr(0, done.begin), c.text.substr(0, done.begin)) << c.name;
        // What follows the inserted bytes in the new text must equal what followed the removed
        // bytes in the old one. Together with the check before it, this shows that begin, removed
        // and inserted cover the whole change.
        EXPECT_EQ(text.substr(done.begin + done.inserted), c.text.substr(done.begin + done.removed))
            << c.name;
        ExpectInStep(text, p.rows, p.layout, c.tsv, c.name);
    }
}

// A CSV whose records end in CR LF and which holds a quoted field with an LF inside: a cell
// committed elsewhere and the file saved, that LF stays; a break typed into the edited cell is
// written in the document's style.
TEST(SheetCommit, SavedFileKeepsTheBreaksOfOtherFields) {
    using tamsor::testing::ReadBytes;
    using tamsor::testing::WriteBytes;
    tamsor::testing::TempDir tmp;
    const std::string before = "id,note\r\n1,\"x\ny\"\r\n2,z\r\n";
    WriteBytes(tmp / "t.csv", before);
    Result<document::Document> opened = document::Open(tmp / "t.csv", nullptr);
    ASSERT_TRUE(opened.ok());
    document::Document doc = std::move(opened).value();
    // The LF inside the quoted field must not sway the detected style, since the commits below
    // write breaks with it.
    ASSERT_EQ(doc.Newline, "\r\n");
    Result<Parsed> read = Read(doc.Text, false);
    ASSERT_TRUE(read.ok());
    Parsed p = std::move(read).value();
    // The sheet works on doc.Text itself, so Save writes what Commit has just changed.
    Sheet sheet{doc.Text, p.rows, p.layout, false, doc.Newline};
    ASSERT_TRUE(sheet.Commit(2, 1, "w").changed);
    ASSERT_TRUE(doc.Save(tmp / "t.csv", nullptr).ok());
    EXPECT_EQ(ReadBytes(tmp / "t.csv"), "id,note\r\n1,\"x\ny\"\r\n2,w\r\n");
    ASSERT_TRUE(sheet.Commit(0, 1, "a\nb").changed);
    ASSERT_TRUE(doc.Save(tmp / "t.csv", nullptr).ok());
    EXPECT_EQ(ReadBytes(tmp / "t.csv"), "id,\"a\r\nb\"\r\n1,\"x\ny\"\r\n2,w\r\n");
}

TEST(SheetCommit, UnchangedTextChangesNothing) {
    // The comparison is with the field's value, not its bytes: c,d equals the quoted field, whose
    // quotes then stay. An empty value beyond a short row does not pad it, and row 3 is past the
    // three records, so none is added.
    const struct {
        const char* name;
        std::size_t row, column;
        const char* value;
    } cases[] = {
        {"same text", 0, 1, "b"},
        {"same text of a quoted field", 1, 0, "c,d"},
        {"empty beyond a short row", 2, 3, ""},
        {"row outside the data", 3, 0, "x"},
    };
    const std::string original = "a,b\n\"c,d\"\ne\n";
    for (const auto& c : cases) {
        std::string text = original;
        Parsed p = Read(text, false).value();
        const Rows rowsBefore = p.rows;
        Sheet sheet{text, p.rows, p.layout};
        EXPECT_FALSE(sheet.Commit(c.row, c.column, c.value).changed) << c.name;
        EXPECT_EQ(text, original) << c.name;
        EXPECT_EQ(p.rows, rowsBefore) << c.name;
    }
}

TEST(SheetCommit, LaterRowsFollowEachSplice) {
    std::string text = "a,b\n\"q\"\"\",c\n\nd\ne,f\n";
    Parsed p = Read(text, false).value();
    Sheet sheet{text, p.rows, p.layout};
    ASSERT_TRUE(sheet.Commit(0, 0, "a much longer value").changed);
    ASSERT_TRUE(sheet.Commit(2, 3, "x").changed);
    ASSERT_TRUE(sheet.Commit(1, 1, "").changed);
    // The starts must have followed the earlier commits: this record began at 15, moved by 18 for
    // the longer value, by 4 for the padding of d and back by 1 for the emptied c, to 36.
    ASSERT_TRUE(sheet.Commit(3, 1, "F").changed);
    EXPECT_EQ(text, "a much longer value,b\n\"q\"\"\",\n\nd,,,x\ne,F\n");
    ExpectInStep(text, p.rows, p.layout, false, "after four commits");
}

// Many edits with awkward values on an awkward text: the rows, the record starts and the text
// stay in step, and no byte outside the edited cells moves.
TEST(SheetCommit, RandomEditsKeepTextRowsAndStartsInStep) {
    const char* values[] = {"",    "x",         "a,b",          "\"",   "two\nlines", " lead",
                            "\\.", "tab\there", "\xE3\x81\x82", "q\"q", "\r\n",       "end"};
    for (const bool tsv : {false, true}) {
        std::string text = tsv ? "a\tb\n\n\"c\r\nd\"\te\r\nf\n\"g\"h\ti\n\"open"
                               : "a,b\n\n\"c\r\nd\",e\r\nf\n\"g\"h,i\n\"open";
        Parsed p = Read(text, tsv).value();
        Sheet sheet{text, p.rows, p.layout, tsv};
        // Fixed seeds make a failing step repeatable.
        std::mt19937 rng(tsv ? 7u : 11u);
        for (int step = 0; step < 300; ++step) {
            const std::size_t row = rng() % p.rows.size();
            // Columns 2 and 3 lie beyond every row of the starting text, so padding is exercised
            // as well.
            const std::size_t column = rng() % 4;
            const char* value = values[rng() % std::size(values)];
            (void)sheet.Commit(row, column, value);
            ExpectInStep(text, p.rows, p.layout, tsv, "step " + std::to_string(step));
            // An ASSERT in ExpectInStep returns only from that function, so the test has to stop
            // itself; otherwise later steps could report the same damage again.
            if (HasFailure()) return;
        }
        // No edit adds or drops a row: typed breaks are quoted, and an emptied lone cell is
        // written as a pair of quotes.
        EXPECT_EQ(p.rows.size(), 5u);
    }
}

}  // namespace
}  // namespace tamsor::table
