// Saving after an edit: every byte the user did not touch is written back as it was read,
// whatever the encoding could or could not show of it; only the edit is encoded.
#include "document/keep.h"

#include <gtest/gtest.h>

#include <random>

#include "app/lines.h"
#include "document/document.h"
#include "platform/platform.h"
#include "support/temp_dir.h"
#include "text/utf.h"

namespace tamsor::document {
namespace {

using tamsor::testing::ReadBytes;
using tamsor::testing::TempDir;
using tamsor::testing::WriteBytes;

std::string B(const char* s, std::size_t n) {
    return std::string(s, n);
}

std::string U8(std::u32string_view s) {
    std::string out;
    for (const char32_t c : s) text::AppendWtf8(out, c);
    return out;
}

const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

// A run of a file's bytes and the text Open shows for it.
struct Piece {
    std::string bytes;
    std::string shown;
};

struct Case {
    const char* name;
    std::string mark;
    std::vector<Piece> pieces;
    std::string typed;       // what the user types at each edit place
    std::string typedBytes;  // how the encoding writes it
    bool dangling = false;   // the last piece is a dangling UTF-16 byte, after the text's end
};

// Files that cannot be written back from their text alone: each piece's bytes are not what
// encoding its text gives.
std::vector<Case> ImperfectFiles() {
    return {
        {"utf8-mark-invalid",
         "\xEF\xBB\xBF",
         {{"ab", "ab"},
          {"\xFF", kR},
          {"\xC3", kR},
          {"(cd", "(cd"},
          {"\n", "\n"},
          {"\xED\xA0\x80", kR + kR + kR},  // a surrogate's bytes are invalid UTF-8
          {"e\xE3\x81", "e" + kR + kR},    // cut off
          {"\n", "\n"},
          {"\x80", kR},
          {"f", "f"}},
         U8(U"Zé"),
         "Z\xC3\xA9"},
        {"utf16le-lone-surrogates",
         "\xFF\xFE",
         {{B("a\0", 2), "a"},
          {B("\x00\xD8", 2), U8(U"\xD800")},
          {B("b\0\r\0\n\0", 6), "b\r\n"},
          {B("\x3D\xD8", 2), U8(U"\xD83D")},  // high, then no low
          {B("c\0", 2), "c"},
          {B("\r\0\n\0", 4), "\r\n"},
          {B("\x00\xDE", 2), U8(U"\xDE00")},  // low, with no high before it
          {B("\x42\x30", 2), U8(U"あ")}},
         U8(U"Z漢"),
         B("Z\0\x22\x6F", 4)},
        {"utf16be-lone-surrogates",
         "\xFE\xFF",
         {{B("\xDC\x00", 2), U8(U"\xDC00")},
          {B("\0a\0\n", 4), "a\n"},
          {B("\0b", 2), "b"},
          {B("\xDB\xFF", 2), U8(U"\xDBFF")},
          {B("\0\n", 2), "\n"},
          {B("\xD8\x3D\xDE\x00", 4), U8(U"😀")},
          {B("\xD8\x00", 2), U8(U"\xD800")}},
         "Z",
         B("\0Z", 2)},
        {"utf16le-odd-byte",
         "\xFF\xFE",
         {{B("a\0", 2), "a"}, {B("\n\0", 2), "\n"}, {B("b\0", 2), "b"}, {"c", ""}},
         "Z",
         B("Z\0", 2),
         true},
        // Code page 932 reads both codes of each pair as one character and writes only one.
        {"shift-jis-two-codes",
         "",
         {{"\xED\x40", U8(U"纊")},  // NEC-selected IBM extension; written as FA 5C
          {"\x87\x90", U8(U"≒")},   // NEC row 13; written as 81 E0
          {"\r\n", "\r\n"},
          {"\xEE\xEF", U8(U"ⅰ")},  // NEC-selected IBM extension; written as FA 40
          {"A", "A"},
          {"\xFA\x4A", U8(U"Ⅰ")},  // IBM extension; written as 87 54
          {"\r\n", "\r\n"},
          {"\xEE\xF9", U8(U"￢")},  // written as 81 CA
          {"\x87\x9A", U8(U"∵")},   // written as 81 E6
          {"\xFA\x5B", U8(U"∵")},
          {"\r\n", "\r\n"},
          {"\x85\x40", U8(U"・")},  // unassigned: the replacement character, written as 81 45
          {"\xB1", U8(U"ｱ")}},
         U8(U"漢Z"),
         "\x8A\xBFZ"},
    };
}

std::string Join(const std::vector<Piece>& pieces, std::size_t from, std::size_t to,
                 std::string Piece::*field) {
    std::string out;
    for (std::size_t k = from; k < to; ++k) out += pieces[k].*field;
    return out;
}

// Types `typed` at each of the piece boundaries `places` the way the shell edits: in the
// control's UTF-16 text, read back with LF breaks.
std::string TypeAt(const Document& doc, const Case& c, const std::vector<std::size_t>& places) {
    std::u16string units = app::ControlText(doc.Text);
    const std::u16string typed = text::Wtf8ToUtf16(c.typed);
    for (auto it = places.rbegin(); it != places.rend(); ++it) {
        const std::size_t at = app::ControlText(Join(c.pieces, 0, *it, &Piece::shown)).size();
        units.insert(at, typed);
    }
    return app::normalizeLines(text::Utf16ToWtf8(units));
}

TEST(SaveKeepsBytes, EditsInImperfectFilesChangeOnlyTheEditedPlace) {
    for (const Case& c : ImperfectFiles()) {
        const std::size_t end = c.pieces.size() - (c.dangling ? 1 : 0);
        const std::vector<std::vector<std::size_t>> placeSets = {
            {0}, {c.pieces.size() / 2}, {end}, {1, end - 1}, {0, end}};
        const std::string bytes = c.mark + Join(c.pieces, 0, c.pieces.size(), &Piece::bytes);
        for (const auto& places : placeSets) {
            SCOPED_TRACE(std::string(c.name) + " at " + ::testing::PrintToString(places));
            TempDir tmp;
            const std::string path = tmp / "f.txt";
            WriteBytes(path, bytes);
            Result<Document> opened = Open(path, platform::decodeSJIS);
            ASSERT_TRUE(opened.ok()) << opened.error().message();
            Document doc = std::move(opened).value();
            ASSERT_EQ(doc.Text, Join(c.pieces, 0, c.pieces.size(), &Piece::shown));
            if (c.mark.empty()) {
                // Encoded afresh, the text would not give these bytes back.
                Result<std::string> fresh = platform::encodeSJIS(doc.Text);
                ASSERT_TRUE(fresh.ok());
                ASSERT_NE(fresh.value(), bytes);
            }

            doc.Text = TypeAt(doc, c, places);
            doc.Dirty = true;
            ASSERT_TRUE(doc.Save(path, platform::encodeSJIS).ok());

            std::string want = c.mark;
            std::size_t from = 0;
            for (const std::size_t at : places) {
                want += Join(c.pieces, from, at, &Piece::bytes) + c.typedBytes;
                from = at;
            }
            want += Join(c.pieces, from, c.pieces.size(), &Piece::bytes);
            EXPECT_EQ(ReadBytes(path), want);
            // The record now describes the file as written.
            EXPECT_EQ(doc.Source.Bytes, ReadBytes(path));
            EXPECT_EQ(doc.Source.Shown, doc.Text);
            EXPECT_EQ(doc.Original, doc.Text);
            Result<Document> again = Open(path, platform::decodeSJIS);
            ASSERT_TRUE(again.ok());
            EXPECT_EQ(app::normalizeLines(again.value().Text), doc.Text);
        }
    }
}

TEST(SaveKeepsBytes, ReplacingOrDeletingAnImperfectCharacterTouchesOnlyIt) {
    const struct {
        const char* name;
        std::string before, after;
        std::string edited;  // the text after the edit
        std::string want;
    } cases[] = {
        {"sjis-replace", "\xED\x40\x87\x90\xEE\xEF\r\n\xFA\x4A", "", U8(U"纊漢ⅰ\nⅠ"),
         "\xED\x40\x8A\xBF\xEE\xEF\r\n\xFA\x4A"},
        {"sjis-delete", "\xED\x40\x87\x90\xEE\xEF\r\n\xFA\x4A", "", U8(U"纊ⅰ\nⅠ"),
         "\xED\x40\xEE\xEF\r\n\xFA\x4A"},
        {"utf16-delete-lone", B("\xFF\xFEx\0\x00\xD8y\0", 8), "", "xy", B("\xFF\xFEx\0y\0", 6)},
        {"utf8-mark-replace-invalid", "\xEF\xBB\xBF\xFF\xFE\xFD", "", kR + "?" + kR,
         "\xEF\xBB\xBF\xFF?\xFD"},
        // A line split in two and two lines joined keep both halves.
        {"sjis-split", "\xED\x40\xEE\xEF", "", U8(U"纊\nⅰ"), "\xED\x40\r\n\xEE\xEF"},
        {"sjis-join", "\xED\x40\r\n\xEE\xEF", "", U8(U"纊ⅰ"), "\xED\x40\xEE\xEF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        WriteBytes(tmp / "f.txt", c.before);
        Result<Document> opened = Open(tmp / "f.txt", platform::decodeSJIS);
        ASSERT_TRUE(opened.ok());
        Document doc = std::move(opened).value();
        if (doc.Encoding == Encoding::ShiftJIS && doc.Newline == "\n") doc.Newline = "\r\n";
        doc.Text = c.edited;
        ASSERT_TRUE(doc.Save(tmp / "f.txt", platform::encodeSJIS).ok());
        EXPECT_EQ(ReadBytes(tmp / "f.txt"), c.want);
    }
}

TEST(SaveKeepsBytes, AnUneditedSaveIsTheFileAndANewStyleRewritesOnlyBreaks) {
    TempDir tmp;
    const std::string sjis = "\xED\x40\r\n\x87\x90\r\n\x85\x40";
    WriteBytes(tmp / "a.txt", sjis);
    Result<Document> opened = Open(tmp / "a.txt", platform::decodeSJIS);
    ASSERT_TRUE(opened.ok());
    Document doc = std::move(opened).value();
    doc.Text = app::normalizeLines(doc.Text);  // as the shell gives it back
    ASSERT_TRUE(doc.Save(tmp / "a.txt", platform::encodeSJIS).ok());
    EXPECT_EQ(ReadBytes(tmp / "a.txt"), sjis);

    // The user chose another style: every break changes, nothing else.
    doc.Newline = "\n";
    doc.RewriteBreaks = true;
    ASSERT_TRUE(doc.Save(tmp / "a.txt", platform::encodeSJIS).ok());
    EXPECT_EQ(ReadBytes(tmp / "a.txt"), "\xED\x40\n\x87\x90\n\x85\x40");

    // Mixed breaks: saved unedited, the file stays as it is; with the document's style chosen,
    // they all come out in it; nothing else changes.
    const std::string mixedBytes = "\xEF\xBB\xBF\xFF\r\n\xFE\n\xFD\r";
    WriteBytes(tmp / "m.txt", mixedBytes);
    Result<Document> mixed = Open(tmp / "m.txt", nullptr);
    ASSERT_TRUE(mixed.ok());
    ASSERT_EQ(mixed.value().Newline, "\r\n");
    ASSERT_TRUE(mixed.value().Save(tmp / "m.txt", nullptr).ok());
    EXPECT_EQ(ReadBytes(tmp / "m.txt"), mixedBytes);
    mixed.value().RewriteBreaks = true;
    ASSERT_TRUE(mixed.value().Save(tmp / "m.txt", nullptr).ok());
    EXPECT_EQ(ReadBytes(tmp / "m.txt"), "\xEF\xBB\xBF\xFF\r\n\xFE\r\n\xFD\r\n");
}

// A file whose lines end in different breaks: a line the user left alone keeps its own break,
// byte for byte; a break typed or made by an edit is written in the document's style; when the
// user chose a style (RewriteBreaks), every break is written in it.
TEST(SaveKeepsBytes, UntouchedLinesKeepTheirOwnBreaks) {
    const std::string mixed = "ab\r\ncd\nef\rgh\r\n";  // detected as CR LF
    const std::string le = "\xFF\xFE";
    const auto u16 = [](std::string_view s) { return EncodeUtf16Units(s, false); };
    const struct {
        const char* name;
        std::string file;
        std::string text;  // as the shell gives it back: LF breaks
        std::string newline;
        bool rewrite;
        std::string want;
    } cases[] = {
        {"unedited", mixed, "ab\ncd\nef\ngh\n", "\r\n", false, mixed},
        {"one other line edited", mixed, "ab\ncd\nef\nghX\n", "\r\n", false,
         "ab\r\ncd\nef\rghX\r\n"},
        {"an edited line keeps its own break", mixed, "ab\ncXd\nef\ngh\n", "\r\n", false,
         "ab\r\ncXd\nef\rgh\r\n"},
        {"a typed line", mixed, "ab\ncd\nnew\nef\ngh\n", "\r\n", false,
         "ab\r\ncd\nnew\r\nef\rgh\r\n"},
        {"a line split by Enter", mixed, "ab\nc\nd\nef\ngh\n", "\r\n", false,
         "ab\r\nc\r\nd\nef\rgh\r\n"},
        {"two lines joined", mixed, "ab\ncdef\ngh\n", "\r\n", false, "ab\r\ncdef\rgh\r\n"},
        {"a line deleted", mixed, "ab\nef\ngh\n", "\r\n", false, "ab\r\nef\rgh\r\n"},
        {"a break after the last line", "ab\rcd\nef", "ab\ncd\nef\nnew", "\r", false,
         "ab\rcd\nef\rnew"},
        {"utf-16", le + u16(mixed), "ab\ncd\nef\nghX\n", "\r\n", false,
         le + u16("ab\r\ncd\nef\rghX\r\n")},
        {"style chosen, unedited", mixed, "ab\ncd\nef\ngh\n", "\r\n", true,
         "ab\r\ncd\r\nef\r\ngh\r\n"},
        {"style chosen, edited", mixed, "ab\ncd\nef\nghX\n", "\n", true, "ab\ncd\nef\nghX\n"},
        {"style chosen, already the file's", "ab\ncd\n", "ab\ncd\n", "\n", true, "ab\ncd\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        WriteBytes(tmp / "m.txt", c.file);
        Result<Document> opened = Open(tmp / "m.txt", nullptr);
        ASSERT_TRUE(opened.ok());
        Document doc = std::move(opened).value();
        doc.Text = c.text;
        doc.Newline = c.newline;
        doc.RewriteBreaks = c.rewrite;
        ASSERT_TRUE(doc.Save(tmp / "m.txt", nullptr).ok());
        EXPECT_EQ(ReadBytes(tmp / "m.txt"), c.want);
        EXPECT_FALSE(doc.RewriteBreaks);
    }
}

// Whether choosing the document's own style would change any break of the file.
TEST(SaveKeepsBytes, BreaksAllAreTellsAMixedFile) {
    const struct {
        std::string file, newline;
        bool all;
    } cases[] = {
        {"a\r\nb\r\n", "\r\n", true},
        {"a\r\nb\nc", "\r\n", false},
        {"a\rb\r\n", "\r\n", false},
        {"a\nb", "\n", true},
        {"a\nb", "\r", false},
        {"no break", "\r\n", true},
        {"\xFF\xFE" + EncodeUtf16Units("a\r\nb\n", false), "\r\n", false},
        {"\xFF\xFE" + EncodeUtf16Units("a\r\nb\r\n", false), "\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir tmp;
        WriteBytes(tmp / "m.txt", c.file);
        Result<Document> opened = Open(tmp / "m.txt", nullptr);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(BreaksAllAre(opened.value().Source, c.newline), c.all);
    }
    EXPECT_TRUE(BreaksAllAre(Source{}, "\r\n"));  // no file behind the text
}

TEST(SaveKeepsBytes, SaveAsInTheSameEncodingKeepsTheBytesToo) {
    TempDir tmp;
    WriteBytes(tmp / "a.txt", "\xED\x40\r\nx");
    Result<Document> opened = Open(tmp / "a.txt", platform::decodeSJIS);
    ASSERT_TRUE(opened.ok());
    Document doc = std::move(opened).value();
    doc.Text = U8(U"纊\nxy");
    ASSERT_TRUE(doc.Save(tmp / "b.txt", platform::encodeSJIS).ok());
    EXPECT_EQ(ReadBytes(tmp / "b.txt"), "\xED\x40\r\nxy");
    EXPECT_EQ(ReadBytes(tmp / "a.txt"), "\xED\x40\r\nx");
    // In another encoding everything is encoded afresh.
    doc.Encoding = Encoding::UTF8;
    ASSERT_TRUE(doc.Save(tmp / "c.txt", nullptr).ok());
    EXPECT_EQ(ReadBytes(tmp / "c.txt"), U8(U"纊\r\nxy"));
}

TEST(SaveKeepsBytes, AShiftJisFileCutInACharacterKeepsItsLastByteOnlyAtTheEnd) {
    TempDir tmp;
    const std::string cut = "\xED\x40\x82";  // the last byte leads a pair that never came
    WriteBytes(tmp / "a.txt", cut);
    Result<Document> opened = Open(tmp / "a.txt", platform::decodeSJIS);
    ASSERT_TRUE(opened.ok());
    Document doc = std::move(opened).value();
    ASSERT_EQ(doc.Text, U8(U"纊・"));
    doc.Text = U8(U"Z纊・");
    ASSERT_TRUE(doc.Save(tmp / "a.txt", platform::encodeSJIS).ok());
    EXPECT_EQ(ReadBytes(tmp / "a.txt"), "Z" + cut);
    // Something written after it would become its second byte: then it is written anew.
    doc.Text = U8(U"Z纊・\nA");
    ASSERT_TRUE(doc.Save(tmp / "a.txt", platform::encodeSJIS).ok());
    EXPECT_EQ(ReadBytes(tmp / "a.txt"), "Z\xED\x40\x81\x45\nA");
}

TEST(SaveKeepsBytes, ALeadByteBeforeABreakIsReadAsOneCharacter) {
    // Code page 932 takes the CR as the second byte of a broken pair, so that line ends at the
    // LF alone; the line is untouched, so it keeps that LF (the document's style is CR LF).
    TempDir tmp;
    WriteBytes(tmp / "a.txt", "\xED\x40\x82\r\nx\r\ny");
    Result<Document> opened = Open(tmp / "a.txt", platform::decodeSJIS);
    ASSERT_TRUE(opened.ok());
    Document doc = std::move(opened).value();
    ASSERT_EQ(doc.Text, U8(U"纊・\nx\r\ny"));
    doc.Text = app::normalizeLines(doc.Text) + "z";
    ASSERT_TRUE(doc.Save(tmp / "a.txt", platform::encodeSJIS).ok());
    EXPECT_EQ(ReadBytes(tmp / "a.txt"), "\xED\x40\x82\r\nx\r\nyz");
    // With the style chosen, that break too is written as CR LF.
    doc.RewriteBreaks = true;
    doc.Text += "!";
    ASSERT_TRUE(doc.Save(tmp / "a.txt", platform::encodeSJIS).ok());
    EXPECT_EQ(ReadBytes(tmp / "a.txt"), "\xED\x40\x82\r\r\nx\r\nyz!");
}

TEST(SaveKeepsBytes, AnUnpairedSurrogateCannotBeWrittenInUtf8OrShiftJis) {
    const std::string lone = U8(U"a\xD800");
    const struct {
        Encoding encoding;
        std::string bytes;
        std::string name;  // as the refusal names the encoding
    } cases[] = {
        {Encoding::UTF8, "x\n", "UTF-8"},
        {Encoding::UTF8BOM, "\xEF\xBB\xBFx\n", "UTF-8 BOM"},
        {Encoding::ShiftJIS, "\xED\x40\n", "Shift-JIS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodingString(c.encoding));
        TempDir tmp;
        WriteBytes(tmp / "a.txt", c.bytes);
        Result<Document> opened = Open(tmp / "a.txt", platform::decodeSJIS);
        ASSERT_TRUE(opened.ok());
        Document doc = std::move(opened).value();
        ASSERT_EQ(doc.Encoding, c.encoding);
        const std::string before = doc.Text;
        doc.Text += lone;
        doc.Dirty = true;
        const Status s = doc.Save(tmp / "a.txt", platform::encodeSJIS);
        ASSERT_FALSE(s.ok());
        // The refusal names the lone surrogate, on the second line after "a".
        const std::string refusal = "この文字は " + c.name + " で保存できません: 「U+D800」 ";
        EXPECT_EQ(s.error().message(), refusal + "2行 2列");
        EXPECT_EQ(ReadBytes(tmp / "a.txt"), c.bytes);
        EXPECT_EQ(tmp.List(), std::vector<std::string>{"a.txt"});
        EXPECT_TRUE(doc.Dirty);
        EXPECT_EQ(doc.Original, before);
        // A new document with no file behind it refuses it too.
        Document fresh;
        fresh.Encoding = c.encoding;
        fresh.Newline = "\n";
        fresh.Text = lone;
        Result<std::string> encoded = fresh.Encode(platform::encodeSJIS);
        ASSERT_FALSE(encoded.ok());
        EXPECT_EQ(encoded.error().message(), refusal + "1行 2列");
    }
    // UTF-16 stores it as the lone unit.
    Document utf16;
    utf16.Encoding = Encoding::UTF16BE;
    utf16.Text = lone;
    Result<std::string> encoded = utf16.Encode(nullptr);
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(encoded.value(), B("\xFE\xFF\0a\xD8\x00", 6));
}

// Random files of lines built from characters whose bytes are not what encoding their text
// gives, scattered random edits, and the exact file that must come out: an untouched line keeps
// its bytes, a line with a character typed into it keeps the bytes on both sides of it, a
// new line is encoded, a deleted line is gone.
TEST(SaveKeepsBytes, RandomEditsKeepEveryUntouchedLine) {
    struct Atom {
        std::string bytes, shown;
    };
    const struct Kind {
        const char* name;
        Encoding encoding;
        std::string mark;
        std::vector<Atom> atoms;
        std::string (*ascii)(std::string_view);  // ASCII text in the encoding
    } kinds[] = {
        {"shift-jis",
         Encoding::ShiftJIS,
         "",
         {{"\xED\x40", U8(U"纊")},
          {"\xFA\x5C", U8(U"纊")},
          {"\x87\x90", U8(U"≒")},
          {"\x85\x40", U8(U"・")},
          {"\x82\xA0", U8(U"あ")},
          {"\xB1", U8(U"ｱ")},
          {"q", "q"}},
         [](std::string_view s) { return std::string(s); }},
        {"utf8-mark",
         Encoding::UTF8BOM,
         "\xEF\xBB\xBF",
         {{"\xFF", kR}, {"\x80", kR}, {"\xE3\x81\x82", U8(U"あ")}, {"q", "q"}},
         [](std::string_view s) { return std::string(s); }},
        {"utf16le",
         Encoding::UTF16LE,
         "\xFF\xFE",
         {{B("\x00\xD8q\0", 4), U8(U"\xD800q")},
          {B("\x00\xDC", 2), U8(U"\xDC00")},
          {B("\x3D\xD8\x00\xDE", 4), U8(U"😀")},
          {B("q\0", 2), "q"}},
         [](std::string_view s) { return EncodeUtf16Units(s, false); }},
    };
    std::mt19937 rng(20240611);
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    for (const Kind& kind : kinds) {
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(std::string(kind.name) + " round " + std::to_string(round));
            // Every line is unique, tagged at both ends, so that no other line could claim
            // its bytes; runs of blank lines give the aligner repeated lines to work through.
            struct Line {
                std::vector<Atom> parts;  // tag, atoms, tag
                std::string Bytes() const { return Join(&Atom::bytes); }
                std::string Shown() const { return Join(&Atom::shown); }
                std::string Join(std::string Atom::*field) const {
                    std::string out;
                    for (const Atom& a : parts) out += a.*field;
                    return out;
                }
            };
            std::vector<Line> lines;
            const std::size_t count = 20 + pick(400);
            for (std::size_t i = 0; i < count; ++i) {
                if (pick(5) == 0) {
                    lines.push_back({});
                    continue;
                }
                const std::string tag = "<" + std::to_string(i) + ">";
                Line line;
                line.parts.push_back({kind.ascii(tag), tag});
                for (std::size_t k = pick(6); k > 0; --k) {
                    line.parts.push_back(kind.atoms[pick(kind.atoms.size())]);
                }
                line.parts.push_back({kind.ascii(tag), tag});
                lines.push_back(line);
            }
            std::string file = kind.mark, shown;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (i > 0) {
                    file += kind.ascii("\r\n");
                    shown += "\r\n";
                }
                file += lines[i].Bytes();
                shown += lines[i].Shown();
            }
            TempDir tmp;
            WriteBytes(tmp / "r.txt", file);
            Result<Document> opened = Open(tmp / "r.txt", platform::decodeSJIS);
            ASSERT_TRUE(opened.ok());
            Document doc = std::move(opened).value();
            ASSERT_EQ(doc.Encoding, kind.encoding);
            ASSERT_EQ(doc.Text, shown);

            // A few scattered edits: type "#" inside a line (between its tags), delete a
            // line, insert a new line; the rest untouched.
            const Atom typed{kind.ascii("#"), "#"};
            std::vector<Line> edited;
            for (const Line& line : lines) {
                const std::size_t roll = pick(40);
                if (roll == 0) continue;  // deleted
                if (roll == 1) edited.push_back({{{kind.ascii("#new#"), "#new#"}}});
                edited.push_back(line);
                if (roll == 2 && !line.parts.empty()) {
                    auto& parts = edited.back().parts;
                    parts.insert(
                        parts.begin() + 1 + static_cast<std::ptrdiff_t>(pick(parts.size() - 1)),
                        typed);
                }
            }
            std::string text, want = kind.mark;
            for (std::size_t i = 0; i < edited.size(); ++i) {
                if (i > 0) {
                    text += "\n";
                    want += kind.ascii("\r\n");
                }
                text += edited[i].Shown();
                want += edited[i].Bytes();
            }
            doc.Text = text;
            ASSERT_TRUE(doc.Save(tmp / "r.txt", platform::encodeSJIS).ok());
            const std::string saved = ReadBytes(tmp / "r.txt");
            EXPECT_EQ(saved, want);
            Result<Document> back = Open(tmp / "r.txt", platform::decodeSJIS);
            ASSERT_TRUE(back.ok());
            EXPECT_EQ(app::normalizeLines(back.value().Text), text);
        }
    }
}

}  // namespace
}  // namespace tamsor::document
