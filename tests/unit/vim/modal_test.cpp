// The modal edit window's arithmetic on a fake control: a monospaced grid where some
// characters are two cells wide and every line is one display line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vim/modal.h"

namespace tamsor::vim {
namespace {

constexpr long kCell = 8;
constexpr long kRow = 20;

/// Lines of text; 'W' stands for a full-width character (two cells), '\r' ends a line.
class GridView final : public ModalView {
public:
    explicit GridView(std::u16string text) : text_(std::move(text)) {
        starts_.push_back(0);
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] == u'\r') starts_.push_back(static_cast<std::int64_t>(i) + 1);
        }
    }
    std::optional<Point> PointOf(std::int64_t pos) const override {
        if (pos < 0 || pos > static_cast<std::int64_t>(text_.size())) return std::nullopt;
        const std::int64_t line = LineFromChar(pos);
        long x = 0;
        for (std::int64_t i = starts_[line]; i < pos; ++i)
            x += text_[i] == u'W' ? 2 * kCell : kCell;
        return Point{x, static_cast<long>(line) * kRow};
    }
    std::int64_t LineIndex(std::int64_t line) const override {
        return line < static_cast<std::int64_t>(starts_.size()) ? starts_[line] : -1;
    }
    std::int64_t LineLength(std::int64_t pos) const override {
        const std::int64_t line = LineFromChar(pos);
        const std::int64_t end = line + 1 < static_cast<std::int64_t>(starts_.size())
                                     ? starts_[line + 1] - 1
                                     : static_cast<std::int64_t>(text_.size());
        return end - starts_[line];
    }
    std::int64_t LineFromChar(std::int64_t pos) const override {
        std::int64_t line = 0;
        while (line + 1 < static_cast<std::int64_t>(starts_.size()) && starts_[line + 1] <= pos) {
            ++line;
        }
        return line;
    }
    std::int64_t lastLine() const { return static_cast<std::int64_t>(starts_.size()) - 1; }

private:
    std::u16string text_;
    std::vector<std::int64_t> starts_;
};

ModalFrame frameOf(const GridView& v, PixelRect format = {0, 0, 400, 400}) {
    return {format, v.lastLine(), 0, 5, 17};
}

TEST(ModalCaret, CellFollowsTheCharacterUnderTheCaret) {
    const GridView v(u"aW\r\rlast");
    const struct {
        std::int64_t pos;
        std::optional<PixelRect> want;
    } cases[] = {
        {0, PixelRect{0, 0, kCell, kRow}},                    // ASCII: one cell
        {1, PixelRect{kCell, 0, 3 * kCell, kRow}},            // full width: the whole cell
        {3, PixelRect{0, kRow, 5, 2 * kRow}},                 // empty row: fallback width
        {4, PixelRect{0, 2 * kRow, kCell, 2 * kRow + kRow}},  // last line: height from above
        {8, PixelRect{4 * kCell, 2 * kRow, 4 * kCell + 5, 3 * kRow}},  // end of text
        {99, std::nullopt},                                            // cannot be placed
    };
    for (const auto& c : cases) EXPECT_EQ(CaretCell(v, c.pos, frameOf(v)), c.want) << c.pos;
}

TEST(ModalCaret, CaretOutsideTheFormattingRectangleIsNotDrawn) {
    const GridView v(u"abc\rdef");
    EXPECT_EQ(CaretCell(v, 5, frameOf(v, {0, 0, 400, kRow})), std::nullopt);       // below
    EXPECT_EQ(CaretCell(v, 2, frameOf(v, {0, 0, 2 * kCell, 400})), std::nullopt);  // right
    // Clipped at the right edge when it starts inside.
    EXPECT_EQ(CaretCell(v, 1, frameOf(v, {0, 0, kCell + 3, 400})),
              (PixelRect{kCell, 0, kCell + 3, kRow}));
}

TEST(ModalCaret, BlockRectangleOverRowsOfDifferentLengths) {
    // Columns 2 to 3 of "abcdef", "a" (shorter: empty range at its end) and "abWd".
    const GridView v(u"abcdef\ra\rabWd");
    const std::vector<U16Span> rows = {{U16(2), U16(4)}, {U16(8), U16(8)}, {U16(11), U16(12)}};
    EXPECT_EQ(BlockCells(v, rows, frameOf(v)),
              (std::vector<PixelRect>{{2 * kCell, 0, 4 * kCell, kRow},
                                      {kCell, kRow, kCell + 5, 2 * kRow},
                                      {2 * kCell, 2 * kRow, 4 * kCell, 3 * kRow}}));
    // Only the visible lines: the walk starts at the first visible one.
    ModalFrame f = frameOf(v);
    f.firstLine = 2;
    EXPECT_EQ(BlockCells(v, rows, f),
              (std::vector<PixelRect>{{2 * kCell, 2 * kRow, 4 * kCell, 3 * kRow}}));
}

TEST(ModalCaret, FallbackSizes) {
    EXPECT_EQ(ModalFallbackHeight(13, 140, 96, 100), 24);  // (13*140*20+50)/100=364 → 24
    EXPECT_EQ(ModalFallbackHeight(5, 50, 0, 0), ModalFallbackHeight(7, 100, 96, 100));
    EXPECT_EQ(ModalFallbackWidth(13, 96, 100), 8);  // (13*96+36)/72 = 17 → 17*100/200
    EXPECT_EQ(ModalFallbackWidth(1, 96, 50), 3);
}

class FakeIme final : public ImeBackend {
public:
    Handle Detach(Handle control) override {
        log.push_back("detach " + std::to_string(control));
        return control * 10;
    }
    void Attach(Handle control, Handle context) override {
        log.push_back("attach " + std::to_string(control) + " " + std::to_string(context));
    }
    std::vector<std::string> log;
};

TEST(ModalIme, DetachedOnlyWhileLettersAreCommands) {
    FakeIme ime;
    ImeStore store(ime);
    // Normal mode: letters are commands, no composition may start.
    store.Update(1, ModalImeOff(true, false, false));
    store.Update(1, ModalImeOff(true, false, false));  // already detached: nothing more
    EXPECT_TRUE(store.Detached(1));
    // Insert mode gives the input method back with the context it had.
    store.Update(1, ModalImeOff(true, false, true));
    EXPECT_FALSE(store.Detached(1));
    // Emacs mode and table mode keep it; a missing control is ignored.
    store.Update(1, ModalImeOff(false, false, false));
    store.Update(1, ModalImeOff(true, true, false));
    store.Update(0, true);
    // A control that goes away while detached gets its context back.
    store.Update(2, true);
    store.Forget(2);
    store.Forget(2);
    EXPECT_EQ(ime.log,
              (std::vector<std::string>{"detach 1", "attach 1 10", "detach 2", "attach 2 20"}));
}

}  // namespace
}  // namespace tamsor::vim
