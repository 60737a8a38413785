// EUC-JP and ISO-2022-JP: every JIS X 0208 character both ways, the mapping choices shared with
// Shift-JIS, detection among the Japanese encodings, bytes kept on save, and the refusal that
// names a character an encoding lacks.
#include "document/jis.h"

#include <gtest/gtest.h>

#include "document/document.h"
#include "document/jis_tables.h"
#include "platform/platform.h"
#include "support/temp_dir.h"
#include "text/utf.h"

namespace tamsor::document {
namespace {

using tamsor::testing::ReadBytes;
using tamsor::testing::TempDir;
using tamsor::testing::WriteBytes;

std::string U8(std::u32string_view s) {
    std::string out;
    for (const char32_t c : s) text::AppendWtf8(out, c);
    return out;
}

std::string Euc(int row, int cell) {
    return {static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
}

std::string Jis(int row, int cell) {
    return "\x1B$B" + std::string{static_cast<char>(0x20 + row), static_cast<char>(0x20 + cell)} +
           "\x1B(B";
}

std::string Sjis(int row, int cell) {
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    const int trail = row % 2 ? cell + (cell <= 63 ? 0x3F : 0x40) : cell + 0x9E;
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

// The character EUC-JP reads at a JIS X 0208 code, or nothing when it reads none.
std::optional<std::string> EucChar(int row, int cell) {
    const JisText t = DecodeEucJp(Euc(row, cell));
    if (t.errors != 0) return std::nullopt;
    return t.text;
}

TEST(Jis, EveryJisX0208CharacterRoundTripsThroughEucJpAndIso2022Jp) {
    int standard = 0, readable = 0;
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            const std::optional<std::string> ch = EucChar(row, cell);
            if (!ch) continue;
            SCOPED_TRACE(::testing::Message() << "row " << row << " cell " << cell);
            ++readable;
            if (row <= 84 && row != 13) ++standard;
            const std::uint16_t want = jis_tables::kJis0208[(row - 1) * 94 + cell - 1];
            ASSERT_EQ(*ch, U8(std::u32string(1, want)));
            const Result<std::string> euc = EncodeEucJp(*ch);
            ASSERT_TRUE(euc.ok());
            EXPECT_EQ(euc.value(), Euc(row, cell));
            const Result<std::string> jis = EncodeIso2022Jp(*ch);
            ASSERT_TRUE(jis.ok());
            EXPECT_EQ(jis.value(), Jis(row, cell));
            const JisText back = DecodeIso2022Jp(Jis(row, cell));
            EXPECT_EQ(back.text, *ch);
            EXPECT_EQ(back.errors, 0u);
            EXPECT_TRUE(back.canonical);
        }
    }
    // JIS X 0208 proper has 6879 characters; NEC row 13 (83 codes, 9 of them characters of
    // row 2) and rows 89 to 92 (374 codes, one of them U+FFE2 of row 2) add the others.
    EXPECT_EQ(standard, 6879);
    EXPECT_EQ(readable, 6879 + (83 - 9) + (374 - 1));
}

// Where EUC-JP and Shift-JIS share a code they read the same character, chosen as code page 932
// chooses: the platform's Shift-JIS (iconv here, Windows under Wine) is the judge.
TEST(Jis, EucJpMakesTheMappingChoicesOfShiftJis) {
    const struct {
        int row, cell;
        char32_t cp;
    } choices[] = {
        {1, 32, 0xFF3C},  // reverse solidus: full-width, never U+005C
        {1, 33, 0xFF5E},  // wave dash as full-width tilde, not U+301C
        {1, 61, 0xFF0D},  // minus as full-width hyphen-minus, not U+2212
        {1, 34, 0x2225},  // parallel, not U+2016
        {1, 29, 0x2015},  // horizontal bar, not U+2014
        {1, 81, 0xFFE0},  // cent, pound and not as full-width forms
        {1, 82, 0xFFE1}, {2, 44, 0xFFE2}, {13, 1, 0x2460},  // NEC row 13: circled one
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " cell " << c.cell);
        EXPECT_EQ(EucChar(c.row, c.cell), U8(std::u32string(1, c.cp)));
    }
    int compared = 0;
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            const std::optional<std::string> ch = EucChar(row, cell);
            if (!ch) continue;
            const Result<std::string> sjis = platform::decodeSJIS(Sjis(row, cell));
            ASSERT_TRUE(sjis.ok());
            ASSERT_EQ(sjis.value(), *ch) << "row " << row << " cell " << cell;
            ++compared;
        }
    }
    EXPECT_GT(compared, 7000);
    // ASCII stays ASCII: 0x5C is the backslash, 0x7E the tilde, as in Shift-JIS.
    EXPECT_EQ(DecodeEucJp("\\~").text, "\\~");
    EXPECT_EQ(platform::decodeSJIS("\\~").value(), "\\~");
}

TEST(Jis, TheOtherSetsOfEachEncoding) {
    const struct {
        const char* name;
        std::string text;
        std::string euc;  // empty: EUC-JP refuses it
        std::string jis;  // empty: ISO-2022-JP refuses it
    } cases[] = {
        {"ascii and kanji", U8(U"aあb亜"),
         "a\xA4\xA2"
         "b\xB0\xA1",
         "a\x1B$B$\"\x1B(Bb\x1B$B0!\x1B(B"},
        {"half-width katakana", U8(U"ｱﾟ"), "\x8E\xB1\x8E\xDF", ""},
        {"JIS X 0212", U8(U"丂"), "\x8F\xB0\xA1", ""},
        {"line breaks end a shift", U8(U"あ\r\nい"), "\xA4\xA2\r\n\xA4\xA4",
         "\x1B$B$\"\x1B(B\r\n\x1B$B$$\x1B(B"},
        {"beyond the planes", U8(U"𠮷"), "", ""},
        {"escape", "\x1B", "\x1B", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<std::string> euc = EncodeEucJp(c.text);
        EXPECT_EQ(euc.ok(), !c.euc.empty());
        if (euc.ok()) {
            EXPECT_EQ(euc.value(), c.euc);
            EXPECT_EQ(DecodeEucJp(c.euc).text, c.text);
        }
        const Result<std::string> jis = EncodeIso2022Jp(c.text);
        EXPECT_EQ(jis.ok(), !c.jis.empty());
        if (jis.ok()) {
            EXPECT_EQ(jis.value(), c.jis);
            EXPECT_EQ(DecodeIso2022Jp(c.jis).text, c.text);
        }
    }
}

TEST(Jis, BytesThatAreNoCharacterReadAsReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string bytes;
        bool iso;
        std::string text;
        std::size_t errors;
        bool canonical;
    } cases[] = {
        {"euc lone lead",
         "\xA4"
         "a",
         false, r + "a", 1, true},
        {"euc lead at the end", "a\xA4", false, "a" + r, 1, true},
        {"euc undefined pair", "\xA9\xA1", false, r, 1, true},
        {"euc duplicate of row 2", "\xAD\xF5", false, r, 1, true},
        {"euc stray bytes", "\x80\xFF\x8E\x41", false, r + r + r + "A", 3, true},
        {"jis ESC ( J reads as ASCII", "\x1B(J\\\x1B(B", true, "\\", 0, false},
        {"jis ESC ( I half-width katakana", "\x1B(I1\x1B(B", true, U8(U"ｱ"), 0, false},
        {"jis ESC $ @", "\x1B$@$\"\x1B(B", true, U8(U"あ"), 0, false},
        {"jis ESC $ ( D", "\x1B$(D0!\x1B(B", true, U8(U"丂"), 0, false},
        {"jis shift left open at a break", "\x1B$B$\"\n$\"", true, U8(U"あ\n") + "$\"", 0, false},
        {"jis shift that changes nothing", "\x1B(Ba", true, "a", 0, false},
        {"jis unknown escape", "\x1B%a", true, r + "%a", 1, false},
        {"jis eight-bit byte", "a\xA4", true, "a" + r, 1, false},
        {"jis half a pair", "\x1B$B$\x1B(B", true, r, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JisText t = c.iso ? DecodeIso2022Jp(c.bytes) : DecodeEucJp(c.bytes);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.errors, c.errors);
        if (c.iso) {
            EXPECT_EQ(t.canonical, c.canonical);
        }
    }
}

TEST(Jis, RareCharactersTellShiftJisFromEucJp) {
    const struct {
        int row;
        char32_t cp;
        bool rare;
    } cases[] = {
        {0, 'a', false},    {0, '\n', false},    {0, '\t', false},
        {0, 0x01, true},    {0, 0x7F, true},     {1, 0x3001, false},
        {4, 0x3042, false}, {5, 0x30A2, false},  {6, 0x0391, true},  // Greek
        {8, 0x2500, true},                                           // box drawing
        {13, 0x2460, true}, {16, 0x4E9C, false}, {47, 0x8155, false},
        {48, 0x5F0C, true}, {89, 0x7E8A, true},  {0, 0xFF71, true},  // half-width katakana
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RareJisCode(c.row, c.cp), c.rare)
            << "row " << c.row << " U+" << std::hex << static_cast<unsigned>(c.cp);
    }
    // Hiragana in EUC-JP read as Shift-JIS are all half-width katakana.
    EXPECT_EQ(ShiftJisRare("\xA4\xA2\xA4\xA4"), 4u);
    EXPECT_EQ(DecodeEucJp("\xA4\xA2\xA4\xA4").rare, 0u);
    EXPECT_EQ(ShiftJisRare("\x82\xA0\x88\x9F"), 0u);    // あ亜
    EXPECT_EQ(ShiftJisRare("\x82"), std::nullopt);      // a lead byte with nothing after it
    EXPECT_EQ(ShiftJisRare("\x85\x40"), std::nullopt);  // no character
}

std::string Repeat(std::string_view s, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += s;
    return out;
}

TEST(Jis, DetectionOfShortAndLongTexts) {
    const std::string sentence = U8(U"吾輩は猫である。名前はまだ無い。\r\n");
    const std::string sjis = platform::encodeSJIS(sentence).value();
    const std::string euc = EncodeEucJp(sentence).value();
    const std::string jis = EncodeIso2022Jp(sentence).value();
    const struct {
        const char* name;
        std::string bytes;
        Encoding encoding;
        std::string text;
    } cases[] = {
        {"utf-8 short", U8(U"あ"), Encoding::UTF8, U8(U"あ")},
        {"utf-8 long", Repeat(sentence, 2000), Encoding::UTF8, Repeat(sentence, 2000)},
        {"shift-jis short", "\x82\xA0", Encoding::ShiftJIS, U8(U"あ")},
        {"shift-jis katakana", "\x83\x65\x83\x4C\x83\x58\x83\x67", Encoding::ShiftJIS,
         U8(U"テキスト")},
        {"shift-jis long", Repeat(sjis, 2000), Encoding::ShiftJIS, Repeat(sentence, 2000)},
        {"shift-jis half-width katakana", "\xB1\xB2\xB3", Encoding::ShiftJIS, U8(U"ｱｲｳ")},
        {"euc-jp short", "\xA4\xA2", Encoding::EucJP, U8(U"あ")},
        {"euc-jp kanji", "\xB0\xA1", Encoding::EucJP, U8(U"亜")},
        {"euc-jp long", Repeat(euc, 2000), Encoding::EucJP, Repeat(sentence, 2000)},
        {"iso-2022-jp short", "\x1B$B$\"\x1B(B", Encoding::ISO2022JP, U8(U"あ")},
        {"iso-2022-jp long", Repeat(jis, 2000), Encoding::ISO2022JP, Repeat(sentence, 2000)},
        // Shift-JIS bytes that are also valid UTF-8 are UTF-8 until reopened as Shift-JIS.
        {"shift-jis that is valid utf-8", "\xC3\xA9", Encoding::UTF8, U8(U"é")},
        // Valid in neither: Shift-JIS through the decoder, as before.
        {"neither", "\x82\xA4\x80", Encoding::ShiftJIS, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        WriteBytes(tmp / "a.txt", c.bytes);
        Result<Document> doc = Open(tmp / "a.txt", platform::decodeSJIS);
        ASSERT_TRUE(doc.ok());
        EXPECT_EQ(doc.value().Encoding, c.encoding);
        if (!c.text.empty()) {
            EXPECT_EQ(doc.value().Text, c.text);
        }
    }
}

TEST(Jis, ReopenedAsAnEncodingTheFileReadsAsThatEncoding) {
    TempDir tmp;
    const std::string path = tmp / "a.txt";
    WriteBytes(path, "\xC3\xA9\r\n");
    Result<Document> sjis = OpenAs(path, Encoding::ShiftJIS, platform::decodeSJIS);
    ASSERT_TRUE(sjis.ok());
    EXPECT_EQ(sjis.value().Encoding, Encoding::ShiftJIS);
    EXPECT_EQ(sjis.value().Text, U8(U"ﾃｩ\r\n"));
    EXPECT_EQ(sjis.value().Encode(platform::encodeSJIS).value(), "\xC3\xA9\r\n");

    // EUC-JP bytes read as UTF-8: each byte is U+FFFD, and the bytes stay as they were.
    WriteBytes(path, "\xA4\xA2\nabc\n");
    Result<Document> utf8 = OpenAs(path, Encoding::UTF8, platform::decodeSJIS);
    ASSERT_TRUE(utf8.ok());
    Document doc = std::move(utf8).value();
    EXPECT_EQ(doc.Text, "\xEF\xBF\xBD\xEF\xBF\xBD\nabc\n");
    doc.Text = "\xEF\xBF\xBD\xEF\xBF\xBD\nabcd\n";
    ASSERT_TRUE(doc.Save(path, platform::encodeSJIS).ok());
    EXPECT_EQ(ReadBytes(path), "\xA4\xA2\nabcd\n");

    // UTF-16 without its mark: the save writes the mark and the whole text.
    WriteBytes(path, std::string("a\0b\0", 4));
    Result<Document> utf16 = OpenAs(path, Encoding::UTF16LE, platform::decodeSJIS);
    ASSERT_TRUE(utf16.ok());
    EXPECT_EQ(utf16.value().Text, "ab");
    EXPECT_EQ(utf16.value().Encode(nullptr).value(), std::string("\xFF\xFE"
                                                                 "a\0b\0",
                                                                 6));
}

// Lines the user left alone keep their bytes, even bytes the encoder would never write.
TEST(Jis, UntouchedLinesKeepTheirBytes) {
    const struct {
        const char* name;
        Encoding encoding;
        std::string bytes;
        std::string edit;  // replaces the text of the second line
        std::string want;
    } cases[] = {
        {"euc-jp", Encoding::EucJP,
         "\xA4\xA2\xFF\xA4\r\nold\r\n\xAD\xF5\x8F\xB0\xA1\x8E\xB1\r\n\xA4", U8(U"新"),
         "\xA4\xA2\xFF\xA4\r\n\xBF\xB7\r\n\xAD\xF5\x8F\xB0\xA1\x8E\xB1\r\n\xA4"},
        {"iso-2022-jp", Encoding::ISO2022JP,
         "\x1B$B$\"\n\x1B(Jold\x1B(B\n\x1B$@$$\x1B(B\x1B(B\n\x1B(I1\x1B(B", U8(U"新"),
         "\x1B$B$\"\n\x1B$B?7\x1B(B\n\x1B$@$$\x1B(B\x1B(B\n\x1B(I1\x1B(B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string path = tmp / "a.txt";
        WriteBytes(path, c.bytes);
        // Bytes that are no character make detection choose Shift-JIS: the file is reopened.
        Result<Document> opened = OpenAs(path, c.encoding, platform::decodeSJIS);
        ASSERT_TRUE(opened.ok());
        Document doc = std::move(opened).value();
        // Unedited, the file saves as it was.
        EXPECT_EQ(doc.Encode(platform::encodeSJIS).value(), c.bytes);
        const std::size_t a = doc.Text.find('\n') + 1;
        const std::size_t b = doc.Text.find_first_of("\r\n", a);
        doc.Text = doc.Text.substr(0, a) + c.edit + doc.Text.substr(b);
        doc.Dirty = true;
        ASSERT_TRUE(doc.Save(path, platform::encodeSJIS).ok());
        EXPECT_EQ(ReadBytes(path), c.want);
    }
}

TEST(Jis, AnEditInsideAnEucJpLineKeepsTheBytesAroundIt) {
    TempDir tmp;
    const std::string path = tmp / "a.txt";
    // An undecodable byte, a duplicate code and a JIS X 0212 character on one line.
    WriteBytes(path, "\xFF\xAD\xF5-\x8F\xB0\xA1\n");
    Document doc = OpenAs(path, Encoding::EucJP, platform::decodeSJIS).value();
    const std::size_t dash = doc.Text.find('-');
    doc.Text = doc.Text.substr(0, dash) + U8(U"あ") + doc.Text.substr(dash + 1);
    ASSERT_TRUE(doc.Save(path, platform::encodeSJIS).ok());
    EXPECT_EQ(ReadBytes(path), "\xFF\xAD\xF5\xA4\xA2\x8F\xB0\xA1\n");
}

TEST(Jis, AConversionThatWouldLoseACharacterIsRefusedByName) {
    // Line 12, column 5: 𠮷, then three more characters the target lacks.
    std::string text;
    for (int k = 1; k <= 11; ++k) text += "line\n";
    text += U8(U"abcd𠮷e🙂\nf") + U8(U"ｱ") + U8(U"\U0002000B") + "\n";
    const struct {
        Encoding encoding;
        std::string message;
    } cases[] = {
        {Encoding::ShiftJIS,
         "この文字は Shift-JIS で保存できません: 「𠮷」 12行 5列 (ほか 2 文字)"},
        {Encoding::EucJP, "この文字は EUC-JP で保存できません: 「𠮷」 12行 5列 (ほか 2 文字)"},
        {Encoding::ISO2022JP, "この文字は JIS で保存できません: 「𠮷」 12行 5列 (ほか 3 文字)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodingString(c.encoding));
        TempDir tmp;
        const std::string path = tmp / "a.txt";
        WriteBytes(path, text);
        Document doc = Open(path, platform::decodeSJIS).value();
        doc.Encoding = c.encoding;  // convert on save
        doc.Dirty = true;
        const Status s = doc.Save(path, platform::encodeSJIS);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().message(), c.message);
        EXPECT_EQ(ReadBytes(path), text);
        EXPECT_TRUE(doc.Dirty);
        EXPECT_EQ(doc.Path, path);
        EXPECT_EQ(tmp.List(), std::vector<std::string>{"a.txt"});
    }
    // One character alone has no count; a lone surrogate is one in UTF-8.
    EXPECT_EQ(Unrepresentable(U8(U"x\n\xD800"), Encoding::UTF8, nullptr)->message(),
              "この文字は UTF-8 で保存できません: 「U+D800」 2行 1列");
    EXPECT_FALSE(Unrepresentable(U8(U"x\n\xD800"), Encoding::UTF16LE, nullptr));
    EXPECT_FALSE(Unrepresentable(U8(U"𠮷"), Encoding::UTF8BOM, nullptr));
}

TEST(Jis, ARefusalPassesOverLinesWhoseBytesAreKept) {
    TempDir tmp;
    const std::string path = tmp / "a.txt";
    WriteBytes(path, "\xFF\n\xA4\xA2\n");  // an undecodable byte on the first line
    Document doc = OpenAs(path, Encoding::EucJP, platform::decodeSJIS).value();
    doc.Text += U8(U"🙂");
    const Status s = doc.Save(path, platform::encodeSJIS);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message(),
              "この文字は EUC-JP で保存できません: 「🙂」 3行 1列");
    EXPECT_EQ(ReadBytes(path), "\xFF\n\xA4\xA2\n");
}

}  // namespace
}  // namespace tamsor::document
