// The modal edit window's arithmetic without the window: the block caret's cell, the inverted
// cells of a visual-block rectangle, the fallback sizes, and which controls have their input
// method detached. The shell answers the control's questions (a position's point, a line's
// first character) through `ModalView` and draws what comes back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "vim/snapshot.h"

namespace tamsor::vim {

/// A point of the control's client area.
struct Point {
    long x = 0;
    long y = 0;
};

/// A pixel rectangle: [left, right) × [top, bottom).
struct PixelRect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// What the arithmetic asks of the control.
class ModalView {
public:
    virtual ~ModalView() = default;
    /// The client point of a position; nothing when the control cannot place it.
    virtual std::optional<Point> PointOf(std::int64_t pos) const = 0;
    /// The first character of a display line; negative when there is no such line.
    virtual std::int64_t LineIndex(std::int64_t line) const = 0;
    /// The length of the display line that holds a position.
    virtual std::int64_t LineLength(std::int64_t pos) const = 0;
    /// The display line of a position.
    virtual std::int64_t LineFromChar(std::int64_t pos) const = 0;
};

/// What the control looks like at the moment of drawing.
struct ModalFrame {
    PixelRect format;            ///< the formatting rectangle
    std::int64_t lastLine = 0;   ///< the last display line
    std::int64_t firstLine = 0;  ///< the first visible display line
    long cellWidth = 3;          ///< the fallback cell width
    long rowHeight = 1;          ///< the fallback line height
};

/// The line height of the editor font in pixels, the fallback when the control gives none:
/// font size (at least 7) times the line spacing (100 … 200 %), at the DPI and zoom.
long ModalFallbackHeight(int fontSize, int lineHeightPercent, int dpi, int zoom);
/// Half the zoomed font height in pixels, at least 3: the fallback cell width.
long ModalFallbackWidth(int fontSize, int dpi, int zoom);

/// The width of the cell at `pos` whose point is (x, y): up to the next position on the same
/// display line (or the one after, inside a surrogate pair), else `fallback`.
long modalCellWidth(const ModalView& view, std::int64_t pos, Point at, long fallback);
/// The height of display line `line` at y: the distance to the neighbour line, else
/// `fallback`.
long modalRowHeight(const ModalView& view, std::int64_t line, std::int64_t lastLine, long y,
                    long fallback);

/// The cells to invert for the rows of a visual-block rectangle (control ranges, top to
/// bottom), over the visible display lines; a row shorter than the rectangle shows a cell of
/// the fallback width at its end.
std::vector<PixelRect> BlockCells(const ModalView& view, const std::vector<U16Span>& rows,
                                  const ModalFrame& frame);
/// The block caret's rectangle at `pos`, clipped to the formatting rectangle; nothing when the
/// position is out of view or cannot be placed.
std::optional<PixelRect> CaretCell(const ModalView& view, std::int64_t pos,
                                   const ModalFrame& frame);

/// Attaching and detaching a control's input method (ImmAssociateContext in the shell).
class ImeBackend {
public:
    using Handle = std::uintptr_t;
    virtual ~ImeBackend() = default;
    /// Detaches the input method; gives the context that was attached (possibly 0).
    virtual Handle Detach(Handle control) = 0;
    /// Attaches a context detached before.
    virtual void Attach(Handle control, Handle context) = 0;
};

/// The controls whose input method is detached, with the context each had.
class ImeStore {
public:
    explicit ImeStore(ImeBackend& backend) : backend_(backend) {}
    /// Detaches (`off`) or gives back the input method of a control; nothing when it is
    /// already so. A control of 0 is ignored.
    void Update(ImeBackend::Handle control, bool off);
    /// The control goes away: its context is given back.
    void Forget(ImeBackend::Handle control) { Update(control, false); }
    bool Detached(ImeBackend::Handle control) const { return store_.count(control) != 0; }

private:
    ImeBackend& backend_;
    std::map<ImeBackend::Handle, ImeBackend::Handle> store_;
};

/// Whether letters are commands: keyboard mode Vim, not a table, and not insert mode.
bool ModalImeOff(bool vimKeys, bool table, bool insert);

}  // namespace tamsor::vim
