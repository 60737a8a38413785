// Opening and saving documents: encodings, line breaks, the size limit and the atomic save.
#include "document/document.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"
#include "support/temp_dir.h"
#include "text/utf.h"

namespace tamsor::document {
namespace {

using tamsor::testing::FsPath;
using tamsor::testing::ReadBytes;
using tamsor::testing::TempDir;
using tamsor::testing::WriteBytes;

// Writes known bytes to a temporary folder, opens them as a Document and checks its fields, then
// saves and compares the bytes on disk. Open turns bytes into Text, Encoding and Newline and keeps
// the file as read in Source and Original; Encode turns a record back into bytes, and Save puts
// them on disk and brings the record up to date. Shift-JIS conversion is handed in as a function,
// so a test can pass the platform's, one of its own or none. The SaveTest fixture adds an edited
// record and a check that a failed save left it alone.
const Decoder kSjisDecoder = platform::decodeSJIS;
const Encoder kSjisEncoder = platform::encodeSJIS;

// Keeps zero bytes: a std::string made from a bare literal stops at the first one, so a literal of
// a, zero, b and LF would shrink to one byte, while a count of 4 keeps it whole. The count takes
// each escape as one byte and must not exceed the literal's size.
std::string B(const char* s, std::size_t n) {
    return std::string(s, n);
}

TEST(Open, AcceptsExactlyTheSizeLimitAndRefusesOneByteMore) {
    TempDir tmp;
    std::string bytes(kMaxFileSize, 'a');
    for (std::size_t i = 99; i < bytes.size(); i += 100) bytes[i] = '\n';
    WriteBytes(tmp / "limit.txt", bytes);
    Result<Document> ok = Open(tmp / "limit.txt", kSjisDecoder);
    ASSERT_TRUE(ok.ok()) << ok.error().message();
    // This is 32 * 1024 * 1024. The input is sized by kMaxFileSize, so the literal pins the
    // constant as well.
    EXPECT_EQ(ok.value().Text.size(), 33554432u);
    EXPECT_EQ(ok.value().Encoding, Encoding::UTF8);

    bytes.push_back('a');
    WriteBytes(tmp / "over.txt", bytes);
    Result<Document> over = Open(tmp / "over.txt", kSjisDecoder);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().message(), "ファイルが大きすぎます（上限32 MiB）");
}

// Every encoding read and written back unedited: the bytes come back exactly, even those the
// text cannot show as they are (invalid UTF-8 after a mark, a dangling UTF-16 byte).
TEST(OpenAndSave, RoundTripsEveryEncodingByteForByte) {
    struct Case {
        const char* name;
        std::string bytes;
        Encoding encoding;
        // What Text must hold: UTF-8 with any mark removed and line breaks as in the file. In the
        // le case D83D and DE00 are one pair, U+1F600, which becomes the four bytes F0 9F 98 80.
        std::string text;
        std::string newline;
    } cases[] = {
        {"utf8", "h\xC3\xA9llo\r\n\xE6\xBC\xA2\xF0\x9F\x98\x80\r\n", Encoding::UTF8,
         "h\xC3\xA9llo\r\n\xE6\xBC\xA2\xF0\x9F\x98\x80\r\n", "\r\n"},
        {"ascii", "plain\nascii", Encoding::UTF8, "plain\nascii", "\n"},
        {"empty", "", Encoding::UTF8, "", "\n"},
        {"zero-byte", B("a\0b\n", 4), Encoding::UTF8, B("a\0b\n", 4), "\n"},
        {"bom", "\xEF\xBB\xBFx\ny\n", Encoding::UTF8BOM, "x\ny\n", "\n"},
        {"bom-only", "\xEF\xBB\xBF", Encoding::UTF8BOM, "", "\n"},
        // After a mark each invalid byte shows as U+FFFD; the bytes stay in the source.
        {"bom-bad", "\xEF\xBB\xBF\xFF\x82\xA0\r", Encoding::UTF8BOM,
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\r", "\r"},
        {"le",
         B("\xFF\xFE"
           "a\0\r\0\n\0\x42\x30\x3D\xD8\x00\xDE",
           14),
         Encoding::UTF16LE, "a\r\n\xE3\x81\x82\xF0\x9F\x98\x80", "\r\n"},
        {"be",
         B("\xFE\xFF"
           "\0a\0\r\x30\x42\0\r",
           10),
         Encoding::UTF16BE, "a\r\xE3\x81\x82\r", "\r"},
        {"le-only", "\xFF\xFE", Encoding::UTF16LE, "", "\n"},
        {"be-nul", B("\xFE\xFF\0\0\0z", 6), Encoding::UTF16BE, B("\0z", 2), "\n"},
        {"le-odd",
         B("\xFF\xFE"
           "a\0b\0c",
           7),
         Encoding::UTF16LE, "ab", "\n"},
        // Unpaired surrogates travel in their three-byte form.
        {"le-lone-high",
         B("\xFF\xFE"
           "\x3D\xD8z\0",
           6),
         Encoding::UTF16LE, "\xED\xA0\xBDz", "\n"},
        {"be-lone-low",
         B("\xFE\xFF"
           "\xDE\x00\0z",
           6),
         Encoding::UTF16BE, "\xED\xB8\x80z", "\n"},
        {"sjis", "\x82\xA0\x8A\xBF\x8E\x9A\r\n\xB1\xB2\r\n", Encoding::ShiftJIS,
         "\xE3\x81\x82\xE6\xBC\xA2\xE5\xAD\x97\r\n\xEF\xBD\xB1\xEF\xBD\xB2\r\n", "\r\n"},
        {"sjis-nul", B("\x82\xA0\0", 3), Encoding::ShiftJIS, B("\xE3\x81\x82\0", 4), "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        // (Case names avoid device names such as "nul", which Windows reserves.)
        const std::string path = tmp / (std::string(c.name) + ".txt");
        WriteBytes(path, c.bytes);
        Result<Document> opened = Open(path, kSjisDecoder);
        ASSERT_TRUE(opened.ok()) << opened.error().message();
        Document doc = std::move(opened).value();
        EXPECT_EQ(doc.Encoding, c.encoding);
        EXPECT_EQ(doc.Text, c.text);
        EXPECT_EQ(doc.Newline, c.newline);
        EXPECT_EQ(doc.Original, doc.Text);
        EXPECT_FALSE(doc.Dirty);

        ASSERT_TRUE(doc.Save(path, kSjisEncoder).ok());
        // Text alone could not give these bytes back. In bom-bad three invalid bytes show as
        // U+FFFD, which would encode as EF BF BD each, and in le-odd the seventh byte is not shown
        // at all, so an unedited document has to save from the bytes it was read from.
        EXPECT_EQ(ReadBytes(path), c.bytes);
        EXPECT_EQ(tmp.List(), std::vector<std::string>{std::string(c.name) + ".txt"});
    }
}

// The file as read (its bytes, the text shown for them, Original) is kept apart from Text, even
// where one buffer holds all three: editing Text, and saving, leave it describing the file.
TEST(OpenAndSave, TheFileAsReadStaysApartFromTheEditedText) {
    // In the first case file bytes and shown text are equal, so one buffer could serve both; the
    // other two start with a mark that only the bytes contain.
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"utf8", "one\ntwo\n", "one\ntwo\n"},
        {"bom", "\xEF\xBB\xBFone\n", "one\n"},
        {"le", B("\xFF\xFEo\0n\0", 6), "on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string path = tmp / (std::string(c.name) + ".txt");
        WriteBytes(path, c.bytes);
        Result<Document> opened = Open(path, kSjisDecoder);
        ASSERT_TRUE(opened.ok()) << opened.error().message();
        Document doc = std::move(opened).value();
        // Changes one byte in place rather than assigning a new string, so a buffer shared with
        // Source or Original would show the X as well.
        doc.Text[0] = 'X';
        EXPECT_EQ(doc.Source.Bytes, c.bytes);
        EXPECT_EQ(doc.Source.Shown, c.text);
        EXPECT_EQ(doc.Original, c.text);

        // A copy of the record shares the file as read; its edits stay its own.
        Document copy = doc;
        copy.Text = "copy";
        ASSERT_TRUE(doc.Save(path, kSjisEncoder).ok());
        const std::string written = ReadBytes(path);
        EXPECT_EQ(doc.Source.Bytes, written);
        EXPECT_EQ(doc.Source.Shown, doc.Text);
        EXPECT_EQ(doc.Original, doc.Text);
        // The copy still describes the file before the save, so Save has to give doc a new
        // snapshot instead of changing the one both records share.
        EXPECT_EQ(copy.Source.Bytes, c.bytes);
        EXPECT_EQ(copy.Original, c.text);
        // Repeats the check on the refreshed snapshot. Index 1 exists in each case, the shortest
        // text being the two letters of le.
        doc.Text[1] = 'Y';
        EXPECT_EQ(doc.Source.Bytes, written);
        EXPECT_NE(doc.Source.Shown, doc.Text);
        EXPECT_NE(doc.Original, doc.Text);
    }
}

TEST(Open, SetsPathTitleLanguageAndTable) {
    TempDir tmp;
    WriteBytes(tmp / "Notes.MD", "# x\n");
    Result<Document> md = Open(tmp / "Notes.MD", nullptr);
    ASSERT_TRUE(md.ok());
    EXPECT_EQ(md.value().Path, tmp / "Notes.MD");
    EXPECT_EQ(md.value().Title, "Notes.MD");
    EXPECT_EQ(md.value().Language, "Markdown");
    EXPECT_FALSE(md.value().Table);
    EXPECT_TRUE(md.value().Data.empty());
    EXPECT_EQ(md.value().Caret, 0);

    WriteBytes(tmp / "t.tsv", "a\tb\r\n\"c\td\"\te\r\n");
    Result<Document> tsv = Open(tmp / "t.tsv", nullptr);
    ASSERT_TRUE(tsv.ok());
    EXPECT_TRUE(tsv.value().Table);
    EXPECT_EQ(tsv.value().Data, (Rows{{"a", "b"}, {"c\td", "e"}}));

    // A table file opens as a table even with no rows, or with too many to read.
    WriteBytes(tmp / "empty.csv", "");
    Result<Document> empty = Open(tmp / "empty.csv", nullptr);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value().Table);
    EXPECT_TRUE(empty.value().Data.empty());

    std::string many;
    // One record above the 250000 the reader accepts. Open must still succeed, with the full Text
    // and no Data, so a failure to read the rows may not become a failure to open the file.
    for (int i = 0; i < 250001; ++i) many += "x\n";
    WriteBytes(tmp / "many.csv", many);
    Result<Document> big = Open(tmp / "many.csv", nullptr);
    ASSERT_TRUE(big.ok());
    EXPECT_TRUE(big.value().Table);
    EXPECT_TRUE(big.value().Data.empty());
    EXPECT_EQ(big.value().Text, many);
}

TEST(Open, HandsUnmarkedNonUtf8BytesToTheDecoderOnly) {
    TempDir tmp;
    std::vector<std::string> seen;
    // Copies its argument, as the view may not outlive the call, and returns text with a CR that
    // the file lacks.
    const Decoder recording = [&](std::string_view bytes) -> Result<std::string> {
        seen.emplace_back(bytes);
        return std::string("decoded\r");
    };
    // EF BB FF is no mark, no UTF-8 and neither EUC-JP (FF) nor code page 932 (EF BB): it
    // goes to the decoder. Pure ASCII never reaches the decoder.
    WriteBytes(tmp / "two.txt", "\xEF\xBB\xFF");
    WriteBytes(tmp / "ascii.txt", "just ascii");
    Result<Document> two = Open(tmp / "two.txt", recording);
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(two.value().Encoding, Encoding::ShiftJIS);
    EXPECT_EQ(two.value().Text, "decoded\r");
    // The file holds no CR, so the line break has to be detected in the decoded text.
    EXPECT_EQ(two.value().Newline, "\r");
    ASSERT_TRUE(Open(tmp / "ascii.txt", recording).ok());
    EXPECT_EQ(seen, std::vector<std::string>{"\xEF\xBB\xFF"});

    // Without a decoder the open fails; it does not fall back to showing the bytes as UTF-8.
    Result<Document> none = Open(tmp / "two.txt", nullptr);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message(), "unknown encoding: Shift-JIS conversion unavailable");

    const Decoder failing = [](std::string_view) -> Result<std::string> {
        return Error("Shift-JIS decode error");
    };
    Result<Document> failed = Open(tmp / "two.txt", failing);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "Shift-JIS decode error");
}

TEST(Open, ReportsTheReadErrorUnchanged) {
    TempDir tmp;
    const std::string missing = tmp / "missing.txt";
    Result<Document> r = Open(missing, kSjisDecoder);
    ASSERT_FALSE(r.ok());
    // Reads the same path directly, so the expected message comes from the platform and not from a
    // literal that would vary between systems.
    Result<std::string> direct = platform::ReadFile(missing);
    ASSERT_FALSE(direct.ok());
    EXPECT_EQ(r.error().message(), direct.error().message());
    EXPECT_NE(r.error().message().find(missing), std::string::npos);
}

// One CRLF anywhere decides for CRLF, even after a lone CR; failing that, one CR decides for CR,
// even beside an LF. LF is left for texts with LF alone or no break at all.
TEST(DetectNewline, PrefersCrLfThenCrThenLf) {
    const struct {
        std::string text;
        std::string newline;
    } cases[] = {
        {"", "\n"},
        {"no break", "\n"},
        {"a\nb\n", "\n"},
        {"a\r\nb\r\n", "\r\n"},
        {"a\r\nb\rc", "\r\n"},  // one pair is enough
        {"a\rb\r\nc", "\r\n"},  // a lone CR before the pair
        {"a\rb\nc", "\r"},
        {"a\n\rb", "\r"},  // LF then CR is no pair
        {"a\r", "\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectNewline(c.text), c.newline) << c.text;
}

// A CRLF counts as one break and is matched before a single CR or LF. The text CR, CRLF, LF, CR
// thus has four breaks and gives four LFs, where counting characters would give five.
TEST(Encode, WritesEveryLineBreakInTheDocumentsStyle) {
    const struct {
        std::string text;
        std::string newline;
        std::string bytes;
    } cases[] = {
        {"a\r\nb\rc\nd", "\r\n", "a\r\nb\r\nc\r\nd"},
        {"a\r\nb\rc\nd", "\n", "a\nb\nc\nd"},
        {"a\r\nb\rc\nd", "\r", "a\rb\rc\rd"},
        {"a\r\nb\rc\nd", "", "a\r\nb\rc\nd"},  // empty style: unchanged
        {"\r\r\n\n\r", "\n", "\n\n\n\n"},
        {"\n\r", "\r\n", "\r\n\r\n"},
        {"x\r", "\r\n", "x\r\n"},
        {"", "\r\n", ""},
    };
    for (const auto& c : cases) {
        Document doc;
        doc.Text = c.text;
        doc.Newline = c.newline;
        Result<std::string> bytes = doc.Encode(nullptr);
        ASSERT_TRUE(bytes.ok());
        EXPECT_EQ(bytes.value(), c.bytes) << ::testing::PrintToString(c.text);
    }
}

// The mark is written even for empty text. Values outside the named encodings are written as plain
// UTF-8 without a mark, and line breaks are still converted: the case with 7 turns CRLF into LF.
TEST(Encode, WritesMarksAndFallsBackToUtf8ForUnknownEncodings) {
    Document doc;
    doc.Newline = "\n";
    const struct {
        Encoding encoding;
        std::string text;
        std::string bytes;
    } cases[] = {
        {Encoding::UTF16LE, "", "\xFF\xFE"},
        {Encoding::UTF16BE, "", "\xFE\xFF"},
        {Encoding::UTF8BOM, "", "\xEF\xBB\xBF"},
        {Encoding::UTF16BE, "\xF0\x9F\x98\x80", B("\xFE\xFF\xD8\x3D\xDE\x00", 6)},
        {static_cast<Encoding>(7), "\xC3\xA9\r\n", "\xC3\xA9\n"},
        {static_cast<Encoding>(-1), "x", "x"},
    };
    for (const auto& c : cases) {
        doc.Encoding = c.encoding;
        doc.Text = c.text;
        Result<std::string> bytes = doc.Encode(nullptr);
        ASSERT_TRUE(bytes.ok());
        EXPECT_EQ(bytes.value(), c.bytes) << static_cast<int>(c.encoding);
    }
    // Text is still the x of the last case: a missing encoder is an error even for text that is
    // plain ASCII.
    doc.Encoding = Encoding::ShiftJIS;
    Result<std::string> none = doc.Encode(nullptr);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message(), "Shift-JIS encoder unavailable");
}

TEST(Labels, NameEncodingsAndLineBreaks) {
    EXPECT_EQ(EncodingString(Encoding::UTF8), "UTF-8");
    EXPECT_EQ(EncodingString(Encoding::UTF8BOM), "UTF-8 BOM");
    EXPECT_EQ(EncodingString(Encoding::UTF16LE), "UTF-16 LE");
    EXPECT_EQ(EncodingString(Encoding::UTF16BE), "UTF-16 BE");
    EXPECT_EQ(EncodingString(Encoding::ShiftJIS), "Shift-JIS");
    EXPECT_EQ(EncodingString(Encoding::EucJP), "EUC-JP");
    EXPECT_EQ(EncodingString(Encoding::ISO2022JP), "JIS");
    EXPECT_EQ(EncodingString(static_cast<Encoding>(7)), "UTF-8");
    EXPECT_EQ(NewlineLabel("\r\n"), "CRLF");
    EXPECT_EQ(NewlineLabel("\r"), "CR");
    EXPECT_EQ(NewlineLabel("\n"), "LF");
    EXPECT_EQ(NewlineLabel(""), "LF");
}

// The second argument is true for big-endian input, and the bytes come without a mark. Of the
// seven bytes in the first call, the last has no partner and is dropped.
TEST(DecodeUtf16, DropsAnOddByteAndKeepsUnpairedSurrogates) {
    EXPECT_EQ(decodeUTF16(B("a\0\x3D\xD8\x00\xDE"
                            "b",
                            7),
                          false),
              "a\xF0\x9F\x98\x80");
    // The first D83D is followed by another high surrogate, so it is written alone as ED A0 BD.
    // The second must still be free to pair with DE00: a decoder that skipped two units after the
    // failed match would lose the emoji.
    EXPECT_EQ(decodeUTF16(B("\xD8\x3D\xD8\x3D\xDE\x00", 6), true), "\xED\xA0\xBD\xF0\x9F\x98\x80");
    // A low surrogate before a high one is no pair.
    EXPECT_EQ(decodeUTF16(B("\0\xDC\0\xD8", 4), false), "\xED\xB0\x80\xED\xA0\x80");
    EXPECT_EQ(decodeUTF16("x", false), "");
}

// Every width of UTF-8 the decoder writes, at the edges of each, agrees with the text library's
// own UTF-16 to WTF-8 conversion in both byte orders.
TEST(DecodeUtf16, MatchesTheTextLibraryAtEveryWidth) {
    // UTF-16 units chosen at the borders between output widths: 7F takes one byte, 80 and 7FF two,
    // 800 three, and a pair four, up to DBFF DFFF, which is U+10FFFF. Other rows place surrogates
    // where no partner fits.
    const std::u16string cases[] = {
        u"",
        u"plain ASCII\r\n",
        std::u16string{0x7F, 0x80, 0x7FF, 0x800},
        u"\u00E9t\u00E9 \u65E5\u672C\u8A9E\uFF21\uFFFF",
        std::u16string{0xD83D, 0xDE00, u'x', 0xDBFF, 0xDFFF},
        std::u16string{u'a', 0xD800},  // a high surrogate at the very end
        std::u16string{0xDFFF, u'b', 0xD800, 0xD800, 0xDC00},
        std::u16string{0xDC00, 0xD83D, 0xDE00, 0x07FF, 0x0000},
    };
    for (const std::u16string& units : cases) {
        std::string le, be;
        for (const char16_t u : units) {
            le += static_cast<char>(u & 0xFF);
            le += static_cast<char>(u >> 8);
            be += static_cast<char>(u >> 8);
            be += static_cast<char>(u & 0xFF);
        }
        const std::string expected = text::Utf16ToWtf8(units);
        EXPECT_EQ(decodeUTF16(le, false), expected) << ::testing::PrintToString(expected);
        EXPECT_EQ(decodeUTF16(be, true), expected) << ::testing::PrintToString(expected);
    }
    EXPECT_EQ(decodeUTF16(B("\xE9\0\xFF\x07\0\x08", 6), false), "\xC3\xA9\xDF\xBF\xE0\xA0\x80");
}

// Google Test builds a new fixture for each TEST_F, so each test gets a temporary folder of its
// own.
class SaveTest : public ::testing::Test {
protected:
    // A document as the shell holds it after editing: dirty, text differing from Original.
    Document Edited(const std::string& path, Encoding encoding) {
        Document doc;
        doc.Path = path;
        doc.Title = platform::BaseName(path);
        doc.Language = "Markdown";
        doc.Encoding = encoding;
        doc.Newline = "\r\n";
        // Original and Text differ, and Text uses LF while Newline is CRLF, so a save has to
        // change both the record and the bytes: it writes new, CRLF, text.
        doc.Original = "old";
        doc.Text = "new\ntext";
        doc.Dirty = true;
        return doc;
    }

    // For use after a failed save of a record from Edited with the same path. If the failure
    // cleared Dirty or replaced Original, an unsaved edit would pass for a saved one.
    void ExpectUnchanged(const Document& doc, const std::string& path) {
        EXPECT_EQ(doc.Path, path);
        EXPECT_EQ(doc.Title, platform::BaseName(path));
        EXPECT_TRUE(doc.Dirty);
        EXPECT_EQ(doc.Original, "old");
    }

    TempDir tmp;
};

TEST_F(SaveTest, ToANewPathUpdatesTheRecordButNotTheLanguage) {
    const std::string old = tmp / "a.md";
    Document doc = Edited(old, Encoding::UTF8);
    const std::string target = tmp / "renamed.txt";
    ASSERT_TRUE(doc.Save(target, nullptr).ok());
    EXPECT_EQ(ReadBytes(target), "new\r\ntext");
    EXPECT_EQ(doc.Path, target);
    EXPECT_EQ(doc.Title, "renamed.txt");
    EXPECT_FALSE(doc.Dirty);
    EXPECT_EQ(doc.Original, "new\ntext");
    EXPECT_EQ(doc.Language, "Markdown");
    EXPECT_EQ(doc.Newline, "\r\n");
    EXPECT_EQ(tmp.List(), std::vector<std::string>{"renamed.txt"});
}

TEST_F(SaveTest, ReplacesAnExistingFileWhole) {
    const std::string target = tmp / "t.txt";
    // Far longer than the eight bytes that replace it, so a save that wrote over the start without
    // cutting the rest would show.
    WriteBytes(target, std::string(10000, 'z'));
    Document doc = Edited(target, Encoding::UTF16LE);
    doc.Newline = "\n";
    doc.Text = "a\r\nb";
    ASSERT_TRUE(doc.Save(target, nullptr).ok());
    EXPECT_EQ(ReadBytes(target), B("\xFF\xFE"
                                   "a\0\n\0b\0",
                                   8));
}

TEST_F(SaveTest, BareRecordWritesTheTextUnchanged) {
    // How the key-binding file is written: UTF-8, no line-break style, no encoder.
    Document doc;
    // Holds CRLF, LF and CR together: converting to any one style would alter it, so the empty
    // Newline has to mean no conversion.
    doc.Text = "{\r\n  \"a\": 1\n}\r";
    const std::string target = tmp / "tamsor-keybindings.json";
    ASSERT_TRUE(doc.Save(target, nullptr).ok());
    EXPECT_EQ(ReadBytes(target), doc.Text);
    EXPECT_EQ(doc.Title, "tamsor-keybindings.json");
}

TEST_F(SaveTest, UnencodableCharacterFailsAndTheTargetKeepsItsBytes) {
    const std::string target = tmp / "sjis.txt";
    WriteBytes(target, "\x82\xA0\r\n");
    Document doc = Edited(target, Encoding::ShiftJIS);
    doc.Text = "\xE3\x81\x82\xF0\x9F\x98\x80\n";  // あ and an emoji
    Status s = doc.Save(target, kSjisEncoder);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message(), "この文字は Shift-JIS で保存できません: 「😀」 1行 2列");
    EXPECT_EQ(ReadBytes(target), "\x82\xA0\r\n");
    EXPECT_EQ(tmp.List(), std::vector<std::string>{"sjis.txt"});
    ExpectUnchanged(doc, target);
}

TEST_F(SaveTest, WhereNothingCanBeCreatedFailsAndLeavesNothingBehind) {
    WriteBytes(tmp / "plain", "file bytes");
    for (const std::string& target : {tmp / "plain/inside.txt", tmp / "missing/inside.txt"}) {
        Document doc = Edited(target, Encoding::UTF8);
        Status s = doc.Save(target, nullptr);
        ASSERT_FALSE(s.ok()) << target;
        EXPECT_NE(s.error().message().find(" を作成できません: "), std::string::npos)
            << s.error().message();
        EXPECT_NE(s.error().message().find(".tamsor-"), std::string::npos) << s.error().message();
        ExpectUnchanged(doc, target);
    }
    EXPECT_EQ(tmp.List(), std::vector<std::string>{"plain"});
    EXPECT_EQ(ReadBytes(tmp / "plain"), "file bytes");
}

TEST_F(SaveTest, InAFolderThatRefusesNewFilesTheTargetIsUntouched) {
    const std::string dir = tmp / "locked";
    std::filesystem::create_directory(FsPath(dir));
    const std::string target = dir + "/t.txt";
    WriteBytes(target, "original");
    // Leaves the folder listable but closed to new entries, which is why the target is written
    // first. A save that needs a temporary file beside the target cannot start.
    std::filesystem::permissions(
        FsPath(dir), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root, and Windows (where the mode only sets a read-only attribute), create files anyway.
    if (platform::WriteWholeFile(dir + "/probe", "").ok()) {
        GTEST_SKIP() << "this user can create files in a read-only folder";
    }
    Document doc = Edited(target, Encoding::UTF8);
    Status s = doc.Save(target, nullptr);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(ReadBytes(target), "original");
    ExpectUnchanged(doc, target);
    // One entry, the target itself: neither a temporary file nor the probe is there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FsPath(dir)),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(SaveTest, AFailedReplaceIsWrappedAndRemovesTheTemporaryFile) {
    // A folder in the target's place: the temporary file is written but cannot replace it.
    const std::string target = tmp / "occupied";
    std::filesystem::create_directory(FsPath(target));
    WriteBytes(target + "/inside", "kept");
    Document doc = Edited(target, Encoding::UTF8);
    Status s = doc.Save(target, nullptr);
    ASSERT_FALSE(s.ok());
    ASSERT_NE(s.error().inner(), nullptr);
    // One layer of wrapping: the prefix, then the inner message unchanged. Is finds the inner text
    // through the wrapper, and the inner error wraps nothing further.
    EXPECT_EQ(s.error().message(), "atomic save failed: " + s.error().inner()->message());
    EXPECT_TRUE(s.error().Is(s.error().inner()->message()));
    EXPECT_EQ(s.error().inner()->inner(), nullptr);
    EXPECT_NE(s.error().inner()->message().find(target), std::string::npos) << s.error().message();
    EXPECT_EQ(tmp.List(), std::vector<std::string>{"occupied"});
    EXPECT_EQ(ReadBytes(target + "/inside"), "kept");
    ExpectUnchanged(doc, target);
}

}  // namespace
}  // namespace tamsor::document
