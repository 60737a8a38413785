// The mark table, the 3 x 5 glyph font and the drawing of the marked icons.
#include "chrome/marks.h"

#include <algorithm>

#include "text/utf.h"

namespace tamsor::chrome {
namespace {

// Turns a language name into an 18 x 18 icon. languageIcon looks the name up in the mark table and
// passes the row to newLanguageBitmap, which returns a prebuilt picture when the name has one and
// otherwise paints a square with a grid or glyph text. The tables are constant and no state is
// kept between calls. A name has to be in the mark table to get an icon, even when a prebuilt
// picture exists for it.
constexpr Rgb kWhite{255, 255, 255};

struct MarkRow {
    std::string_view language;
    std::string_view text;
    Rgb background;
    Rgb foreground;
    bool table;
};

// Names match exactly, including case. For a language that also has a prebuilt picture, the
// colours and text here do not reach its icon, because the picture carries its own. Rows with an
// empty text set the last field, which selects the grid.
constexpr MarkRow kMarks[] = {
    {"C#", "C#", {104, 33, 122}, kWhite, false},
    {"Go", "GO", {0, 173, 216}, {17, 44, 53}, false},
    {"SQL", "DB", {71, 124, 164}, kWhite, false},
    {"XML", "<>", {182, 91, 70}, kWhite, false},
    {"CSS", "CS", {21, 114, 182}, kWhite, false},
    {"CSV", "", {33, 115, 70}, kWhite, true},
    {"TSV", "", {40, 122, 132}, kWhite, true},
    {"Java", "JV", {201, 109, 58}, kWhite, false},
    {"Rust", "RS", {152, 95, 67}, kWhite, false},
    {"HTML", "HT", {227, 79, 38}, kWhite, false},
    {"JSON", "{}", {212, 172, 69}, {38, 38, 38}, false},
    {"JSONL", "{}", {212, 172, 69}, {38, 38, 38}, false},
    {"Shell", ">_", {72, 81, 87}, kWhite, false},
    {"Python", "PY", {55, 118, 171}, kWhite, false},
    {"C / C++", "C+", {90, 107, 159}, kWhite, false},
    {"Markdown", "MD", {35, 39, 43}, kWhite, false},
    {"JavaScript", "JS", {247, 223, 30}, {34, 34, 34}, false},
    {"PowerShell", "PS", {57, 115, 170}, kWhite, false},
    {"TypeScript", "TS", {49, 120, 198}, kWhite, false},
};

struct Glyph {
    char32_t c;
    std::array<std::uint8_t, 5> rows;
};

// Every character used in the mark texts above needs an entry here; one without an entry leaves a
// blank place in the icon.
constexpr Glyph kGlyphs[] = {
    {U'M', {0b101, 0b111, 0b111, 0b101, 0b101}}, {U'D', {0b110, 0b101, 0b101, 0b101, 0b110}},
    {U'J', {0b001, 0b001, 0b001, 0b101, 0b010}}, {U'S', {0b011, 0b100, 0b010, 0b001, 0b110}},
    {U'T', {0b111, 0b010, 0b010, 0b010, 0b010}}, {U'P', {0b110, 0b101, 0b110, 0b100, 0b100}},
    {U'Y', {0b101, 0b101, 0b010, 0b010, 0b010}}, {U'G', {0b011, 0b100, 0b101, 0b101, 0b011}},
    {U'O', {0b010, 0b101, 0b101, 0b101, 0b010}}, {U'R', {0b110, 0b101, 0b110, 0b101, 0b101}},
    {U'H', {0b101, 0b101, 0b111, 0b101, 0b101}}, {U'C', {0b011, 0b100, 0b100, 0b100, 0b011}},
    {U'V', {0b101, 0b101, 0b101, 0b101, 0b010}}, {U'B', {0b110, 0b101, 0b110, 0b101, 0b110}},
    {U'{', {0b011, 0b010, 0b100, 0b010, 0b011}}, {U'}', {0b110, 0b010, 0b001, 0b010, 0b110}},
    {U'<', {0b001, 0b010, 0b100, 0b010, 0b001}}, {U'>', {0b100, 0b010, 0b001, 0b010, 0b100}},
    {U'+', {0b000, 0b010, 0b111, 0b010, 0b000}}, {U'#', {0b101, 0b111, 0b101, 0b111, 0b101}},
    {U'_', {0b000, 0b000, 0b000, 0b000, 0b111}},
};

// The position is the index given to prebuiltPicture, so this order has to match the picture array
// there.
constexpr std::string_view kPrebuilt[] = {"Markdown", "Python", "Go",  "JavaScript",
                                          "Rust",     "HTML",   "CSS", "Java"};

// Pixels outside the icon are dropped, so glyph drawing needs no clipping of its own. A
// three-character text, for example, starts at column -2.
void set(LanguageBitmap& b, int row, int column, std::uint32_t value) {
    if (row < 0 || row >= kIconSize || column < 0 || column >= kIconSize) return;
    b[static_cast<std::size_t>(row * kIconSize + column)] = value;
}

}  // namespace

std::optional<LanguageMark> languageMarkFor(std::string_view language) {
    for (const MarkRow& m : kMarks) {
        if (m.language == language) {
            return LanguageMark{std::string(m.text), m.background, m.foreground, m.table};
        }
    }
    return std::nullopt;
}

std::optional<std::array<std::uint8_t, 5>> markGlyph(char32_t c) {
    for (const Glyph& g : kGlyphs) {
        if (g.c == c) return g.rows;
    }
    return std::nullopt;
}

std::optional<int> prebuiltPictureIndex(std::string_view language) {
    for (int i = 0; i < static_cast<int>(std::size(kPrebuilt)); ++i) {
        if (kPrebuilt[i] == language) return i;
    }
    return std::nullopt;
}

LanguageBitmap newLanguageBitmap(std::string_view language, const LanguageMark& mark) {
    // A prebuilt picture wins before the mark is looked at.
    if (auto index = prebuiltPictureIndex(language)) return prebuiltPicture(*index);

    // Starting from all zeros keeps the outer ring and the four skipped corners transparent.
    LanguageBitmap b{};
    const std::uint32_t back = opaquePixel(mark.background);
    for (int i = 1; i <= 16; ++i) {
        for (int j = 1; j <= 16; ++j) {
            const bool corner = (i == 1 || i == 16) && (j == 1 || j == 16);
            if (!corner) set(b, i, j, back);
        }
    }

    const std::uint32_t fore = opaquePixel(mark.foreground);
    if (mark.table) {
        for (int i = 4; i <= 13; ++i) {
            for (int j = 4; j <= 13; ++j) {
                // Lines at columns 4, 9, 13 and rows 4, 8, 13 leave cells 4 and 3 pixels wide, 3
                // and 4 high.
                const bool line = j == 4 || j == 9 || j == 13 || i == 4 || i == 8 || i == 13;
                if (line) set(b, i, j, fore);
            }
        }
        return b;
    }

    std::u32string chars;
    for (std::size_t i = 0; i < mark.text.size();) {
        const auto d = text::DecodeUtf8(mark.text, i);
        chars.push_back(d.cp);
        i += d.len;
    }
    const int n = static_cast<int>(chars.size());
    for (int c = 0; c < n; ++c) {
        const auto glyph = markGlyph(chars[static_cast<std::size_t>(c)]);
        if (!glyph) continue;
        // A glyph is 6 pixels wide with a gap of 2, so n glyphs take 8n - 2 and centring in 18
        // gives (20 - 8n) / 2. For "TS" the glyphs start at columns 2 and 10.
        const int x0 = (20 - 8 * n) / 2 + 8 * c;
        for (int r = 0; r < 5; ++r) {
            for (int k = 0; k < 3; ++k) {
                // Shifting by 2 - k reads bit 2 first, so 0b110 lights the left and middle blocks.
                if (!((*glyph)[static_cast<std::size_t>(r)] >> (2 - k) & 1)) continue;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) set(b, 4 + 2 * r + dy, x0 + 2 * k + dx, fore);
                }
            }
        }
    }
    return b;
}

std::optional<LanguageBitmap> languageIcon(std::string_view language) {
    const auto mark = languageMarkFor(language);
    if (!mark) return std::nullopt;
    return newLanguageBitmap(language, *mark);
}

}  // namespace tamsor::chrome
