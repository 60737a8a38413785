// The modal edit window's arithmetic.
#include "vim/modal.h"

#include <algorithm>

namespace tamsor::vim {

long ModalFallbackHeight(int fontSize, int lineHeightPercent, int dpi, int zoom) {
    // The line height in twentieths of a point, with 50 added to round: size 11 at 100 % gives
    // (22000 + 50) / 100 = 220.
    const long t =
        (static_cast<long>(std::max(fontSize, 7)) * std::clamp(lineHeightPercent, 100, 200) * 20 +
         50) /
        100;
    const long d = dpi > 0 ? dpi : 96;
    const long z = zoom > 0 ? zoom : 100;
    // 1440 twentieths of a point to the inch times 100 for the zoom percentage makes 144000, and
    // 72000 is half of it for rounding: 220 at 96 DPI and 100 % gives 2184000 / 144000 = 15.
    return (t * d * z + 72000) / 144000;
}

long ModalFallbackWidth(int fontSize, int dpi, int zoom) {
    const long d = dpi > 0 ? dpi : 96;
    // The height is rounded to pixels before the zoom, and dividing by 200 halves it along with
    // the percentage: size 11 at 96 DPI gives 1092 / 72 = 15, then 15 * 100 / 200 = 7.
    return std::max((static_cast<long>(fontSize) * d + 36) / 72 * zoom / 200, 3L);
}

long modalCellWidth(const ModalView& view, std::int64_t pos, Point at, long fallback) {
    for (int i = 1; i <= 2; ++i) {
        const std::optional<Point> next = view.PointOf(pos + i);
        if (!next || next->y != at.y) return fallback;
        if (next->x > at.x) return next->x - at.x;
    }
    return fallback;
}

long modalRowHeight(const ModalView& view, std::int64_t line, std::int64_t lastLine, long y,
                    long fallback) {
    const bool below = line + 1 <= lastLine;
    const std::int64_t neighbour = below ? line + 1 : line - 1;
    if (neighbour < 0) return fallback;
    const std::int64_t first = view.LineIndex(neighbour);
    if (first < 0) return fallback;
    const std::optional<Point> p = view.PointOf(first);
    if (!p) return fallback;
    const long h = below ? p->y - y : y - p->y;
    return h > 0 ? h : fallback;
}

std::vector<PixelRect> BlockCells(const ModalView& view, const std::vector<U16Span>& rows,
                                  const ModalFrame& f) {
    std::vector<PixelRect> out;
    // j only moves forward, which relies on the rows being in ascending order. A row stays current
    // while it reaches the display line, since one row may wrap over several.
    std::size_t j = 0;
    for (std::int64_t line = f.firstLine; line <= f.lastLine; ++line) {
        const std::int64_t s = view.LineIndex(line);
        if (s < 0) break;
        const std::optional<Point> start = view.PointOf(s);
        if (!start || start->y >= f.format.bottom) break;
        while (j < rows.size() && rows[j].end.get() < s) ++j;
        if (j == rows.size()) break;
        const std::int64_t e = s + view.LineLength(s);
        for (std::size_t k = j; k < rows.size(); ++k) {
            const std::int64_t rs = rows[k].start.get();
            const std::int64_t re = rows[k].end.get();
            if (rs > e) break;
            const std::int64_t a = std::max(rs, s);
            const std::int64_t b = std::min(re, e);
            // An empty row passes, to be shown as one cell, but a non-empty row that merely
            // touches the line's edge does not: a row from 3 to 10 draws nothing on the line that
            // starts at 10.
            if (a > b || (a == b && rs != re)) continue;
            const std::optional<Point> pa = view.PointOf(a);
            std::optional<Point> pb = view.PointOf(b);
            if (!pa || !pb) continue;
            long right = pb->x;
            // When the end position is placed on another display line, as at a wrap, its x is of
            // no use here; the right edge comes from the last character instead.
            if (pb->y != start->y && a < b) {
                const std::optional<Point> last = view.PointOf(b - 1);
                if (!last) continue;
                right = last->x + modalCellWidth(view, b - 1, *last, f.cellWidth);
            }
            const long h = modalRowHeight(view, line, f.lastLine, start->y, f.rowHeight);
            const PixelRect r{std::max(f.format.left, pa->x), std::max(f.format.top, start->y),
                              std::min(f.format.right, std::max(right, pa->x + f.cellWidth)),
                              std::min(f.format.bottom, start->y + h)};
            if (!r.empty()) out.push_back(r);
        }
    }
    return out;
}

std::optional<PixelRect> CaretCell(const ModalView& view, std::int64_t pos, const ModalFrame& f) {
    const std::optional<Point> p = view.PointOf(pos);
    if (!p) return std::nullopt;
    const long bottom =
        p->y + modalRowHeight(view, view.LineFromChar(pos), f.lastLine, p->y, f.rowHeight);
    // A caret cut off at the top or bottom is still drawn in part, but one whose left edge lies
    // outside the rectangle is not.
    if (f.format.top >= bottom || p->y >= f.format.bottom || p->x < f.format.left ||
        p->x >= f.format.right) {
        return std::nullopt;
    }
    const long w = modalCellWidth(view, pos, *p, f.cellWidth);
    const PixelRect r{p->x, std::max(p->y, f.format.top), std::min(p->x + w, f.format.right),
                      std::min(bottom, f.format.bottom)};
    if (r.empty()) return std::nullopt;
    return r;
}

void ImeStore::Update(ImeBackend::Handle control, bool off) {
    if (control == 0) return;
    const auto it = store_.find(control);
    if (off) {
        // The entry itself marks the control as detached, even if its context is 0. Checking for
        // it first keeps a repeated call from detaching again.
        if (it == store_.end()) store_.emplace(control, backend_.Detach(control));
        return;
    }
    if (it == store_.end()) return;
    backend_.Attach(control, it->second);
    store_.erase(it);
}

bool ModalImeOff(bool vimKeys, bool table, bool insert) {
    return vimKeys && !table && !insert;
}

}  // namespace tamsor::vim
