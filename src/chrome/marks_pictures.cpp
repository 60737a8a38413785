// The eight prebuilt language pictures, drawn as character art: ' ' is transparent (only the
// three pixels at each corner), '.' the language's background colour, the other characters
// the colours listed with each picture.
#include "chrome/marks.h"

#include <string_view>

namespace tamsor::chrome {
namespace {

using Art = std::array<std::string_view, kIconSize>;

// Turns character art into the icon bitmaps that prebuiltPicture hands out by index. Each picture
// holds a background colour, two inks and 18 rows of text, and is checked while compiling, so that
// drawing can index the rows without bounds tests. The first call to prebuiltPicture renders all
// eight pictures into one static array, and later calls only look up an entry. The order of the
// pointer array decides which picture an index means.
struct Ink {
    char key;
    Rgb colour;
};

// One picture as constant data. The art refers to string literals, so a picture owns no memory and
// can be checked and stored at compile time.
struct Picture {
    // Colour of every '.' in the art. It is kept apart from the background in the mark table, so
    // changing one does not change the other.
    Rgb background;
    // Always two entries, because the array has a fixed size. A picture with a single ink lists it
    // twice; the second entry then never decides a pixel, since the first one already matches.
    // Python is the picture that uses both, '#' for white and 'y' for yellow.
    std::array<Ink, 2> inks;
    // Row 0 is the top of the icon and character 0 its left edge, the same order as the bitmap, so
    // nothing is flipped when drawing.
    Art art;
};

constexpr Rgb kWhite{255, 255, 255};

// Markdown: an M and a downward arrow.
constexpr Picture kMarkdown{{35, 39, 43},
                            {{{'#', kWhite}, {'#', kWhite}}},
                            {{
                                "  ..............  ",
                                " ................ ",
                                "..................",
                                "..................",
                                "..................",
                                "..##...##....##...",
                                "..###.###....##...",
                                "..#######....##...",
                                "..##.#.##....##...",
                                "..##...##....##...",
                                "..##...##..######.",
                                "..##...##...####..",
                                "..##...##....##...",
                                "..................",
                                "..................",
                                "..................",
                                " ................ ",
                                "  ..............  ",
                            }}};

// Python: two snakes turned about the centre, one white, one yellow.
constexpr Picture kPython{{55, 118, 171},
                          {{{'#', kWhite}, {'y', {255, 212, 59}}}},
                          {{
                              "  ..............  ",
                              " ................ ",
                              "......######......",
                              "......#.####......",
                              "......######......",
                              "......######......",
                              "..##########......",
                              "..##########yyyy..",
                              "..####......yyyy..",
                              "..####......yyyy..",
                              "..####yyyyyyyyyy..",
                              "......yyyyyyyyyy..",
                              "......yyyyyy......",
                              "......yyyyyy......",
                              "......yyyy.y......",
                              "......yyyyyy......",
                              " ................ ",
                              "  ..............  ",
                          }}};

// Go: "GO" in bold letters behind three speed lines.
constexpr Picture kGo{{0, 173, 216},
                      {{{'#', kWhite}, {'#', kWhite}}},
                      {{
                          "  ..............  ",
                          " ................ ",
                          "..................",
                          "..................",
                          "..................",
                          "......####...###..",
                          ".###.##....##.##..",
                          ".....##....##.##..",
                          ".###.##.##.##.##..",
                          ".....##..#.##.##..",
                          ".###.##..#.##.##..",
                          ".....##..#.##.##..",
                          "......###...###...",
                          "..................",
                          "..................",
                          "..................",
                          " ................ ",
                          "  ..............  ",
                      }}};

// JavaScript: dark "JS" in the lower right corner.
constexpr Picture kJavaScript{{247, 223, 30},
                              {{{'#', {34, 34, 34}}, {'#', {34, 34, 34}}}},
                              {{
                                  "  ..............  ",
                                  " ................ ",
                                  "..................",
                                  "..................",
                                  "..................",
                                  "..................",
                                  "..................",
                                  "..................",
                                  "..................",
                                  "........##..####..",
                                  "........##.##.....",
                                  "........##.##.....",
                                  "........##..###...",
                                  "........##....##..",
                                  ".....##.##....##..",
                                  "......###..####...",
                                  " ................ ",
                                  "  ..............  ",
                              }}};

// Rust: a toothed ring around an R.
constexpr Picture kRust{{152, 95, 67},
                        {{{'#', kWhite}, {'#', kWhite}}},
                        {{
                            "  ..............  ",
                            " ......####...... ",
                            "....##########....",
                            "...###......###...",
                            "..##..........##..",
                            "..##..#####...##..",
                            ".##...##..##...##.",
                            ".##...##..##...##.",
                            "###...#####....###",
                            "###...##.##....###",
                            ".##...##..##...##.",
                            ".##...##..##...##.",
                            "..##..##..##..##..",
                            "..##..........##..",
                            "...###......###...",
                            "....##########....",
                            " ......####...... ",
                            "  ..............  ",
                        }}};

// HTML: a white shield with a 5 cut out of it.
constexpr Picture kHtml{{227, 79, 38},
                        {{{'#', kWhite}, {'#', kWhite}}},
                        {{
                            "  ..............  ",
                            " ................ ",
                            "...############...",
                            "...############...",
                            "...###......###...",
                            "...###..#######...",
                            "...###..#######...",
                            "...###.....####...",
                            "...#######..###...",
                            "...#######..###...",
                            "...###..##..###...",
                            "...####....####...",
                            "....##########....",
                            ".....########.....",
                            "......######......",
                            "........##........",
                            " ................ ",
                            "  ..............  ",
                        }}};

// CSS: the same shield with a 3.
constexpr Picture kCss{{21, 114, 182},
                       {{{'#', kWhite}, {'#', kWhite}}},
                       {{
                           "  ..............  ",
                           " ................ ",
                           "...############...",
                           "...############...",
                           "...###......###...",
                           "...#######..###...",
                           "...#######..###...",
                           "...####....####...",
                           "...#######..###...",
                           "...#######..###...",
                           "...###..##..###...",
                           "...####....####...",
                           "....##########....",
                           ".....########.....",
                           "......######......",
                           "........##........",
                           " ................ ",
                           "  ..............  ",
                       }}};

// Java: a steaming cup on a saucer.
constexpr Picture kJava{{201, 109, 58},
                        {{{'#', kWhite}, {'#', kWhite}}},
                        {{
                            "  ..............  ",
                            " ................ ",
                            "......#...#.......",
                            ".....#...#........",
                            "......#...#.......",
                            ".....#...#........",
                            "..................",
                            "..##########......",
                            "..#############...",
                            "..##########..#...",
                            "..#############...",
                            "...########.......",
                            "....######........",
                            "..................",
                            ".############.....",
                            "..##########......",
                            " ................ ",
                            "  ..............  ",
                        }}};

// Index order of prebuiltPicture. It has to stay the same as the name list that
// prebuiltPictureIndex searches: index 2 is "Go" there and kGo here. Swapping entries in only one
// of the two would compile and give languages each other's icons. The pointers stay valid because
// the pictures have static storage.
constexpr std::array<const Picture*, 8> kPictures = {&kMarkdown, &kPython, &kGo,  &kJavaScript,
                                                     &kRust,     &kHtml,   &kCss, &kJava};

// Checks the size of the rows and the characters used, not where they stand: a space in the middle
// of a picture passes and becomes a transparent pixel.
constexpr bool wellFormed(const Picture& p) {
    for (std::string_view row : p.art) {
        // Also catches a picture with too few rows, since the missing ones are empty views of
        // length 0. Too many rows already fail to compile as excess initializers.
        if (row.size() != kIconSize) return false;
        for (char c : row) {
            // A mistyped character would otherwise match no branch in render and leave a
            // transparent hole in the icon.
            if (c != ' ' && c != '.' && c != p.inks[0].key && c != p.inks[1].key) return false;
        }
    }
    return true;
}
// Stops the build when a picture is malformed, so render never meets one at run time. The pictures
// are named one by one here, so a new one has to be added to this list as well as to the pointer
// array and its size.
static_assert(wellFormed(kMarkdown) && wellFormed(kPython) && wellFormed(kGo) &&
              wellFormed(kJavaScript) && wellFormed(kRust) && wellFormed(kHtml) &&
              wellFormed(kCss) && wellFormed(kJava));

// Translates one picture into pixels, character by character. In kPython, row 7, column 12 is 'y',
// colour (255, 212, 59), so element 7 * 18 + 12 = 138 becomes 0xFFFFD43B.
LanguageBitmap render(const Picture& p) {
    LanguageBitmap b{};
    for (int i = 0; i < kIconSize; ++i) {
        for (int j = 0; j < kIconSize; ++j) {
            // Indexing a string_view is unchecked; the compile-time test that every row has
            // exactly 18 characters keeps j in range.
            const char c = p.art[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            // A space matches none of the branches below and keeps this zero, which is the fully
            // transparent pixel. Alpha and colour are both zero, as premultiplied pixels need.
            std::uint32_t v = 0;
            // The background is tested before the inks, so '.' cannot serve as an ink key.
            if (c == '.') {
                v = opaquePixel(p.background);
            } else if (c == p.inks[0].key) {
                v = opaquePixel(p.inks[0].colour);
            } else if (c == p.inks[1].key) {
                v = opaquePixel(p.inks[1].colour);
            }
            b[static_cast<std::size_t>(i * kIconSize + j)] = v;
        }
    }
    return b;
}

}  // namespace

// Returns a reference into a static array, so the caller may keep it without copying for as long
// as the program runs normally. newLanguageBitmap returns the picture by value and so makes its
// own copy.
const LanguageBitmap& prebuiltPicture(int index) {
    // The lambda runs once, on the first call; C++ makes the initialization of a local static safe
    // when several threads arrive together. After that the array is const and is only read.
    static const auto pictures = [] {
        std::array<LanguageBitmap, 8> all{};
        // All eight are rendered at once, whichever index was asked for, so a later call for
        // another language costs only a lookup.
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = render(*kPictures[i]);
        return all;
    }();
    // An index outside 0 to 7 makes at() throw std::out_of_range. A negative one is covered too,
    // because the cast turns -1 into the largest size_t value. Indexes obtained from
    // prebuiltPictureIndex stay in range as long as both lists have eight entries.
    return pictures.at(static_cast<std::size_t>(index));
}

}  // namespace tamsor::chrome
