// The arithmetic of wheel scrolling and wheel zoom: partial deltas carried between messages,
// rows per notch bounded to one visible page, and where a rich edit view's scroll position goes.
#pragma once

#include <functional>
#include <optional>

namespace tamsor::view {

/// One wheel notch in delta units (WHEEL_DELTA).
inline constexpr int kWheelDelta = 120;
/// Rows per notch when the system setting cannot be read.
inline constexpr int kDefaultWheelLines = 3;

/// The signed part of wheel deltas not yet turned into rows or zoom steps. A delta against the
/// direction of what is carried discards it.
class WheelCarry {
public:
    /// Scrolling: `delta` weighted by `rowsPerNotch`; gives the whole rows to move (positive
    /// for a delta away from the user) and keeps the rest. No rows per notch clears the carry.
    int Rows(int delta, int rowsPerNotch);
    /// Zoom: the whole notches in the carry plus `delta`; keeps the rest.
    int Steps(int delta);
    int carry() const { return carry_; }

private:
    int carry_ = 0;
};

/// Rows per notch of a report list view: the lines per notch, but no more than one page.
int TableRowsPerNotch(int lines, int countPerPage);

/// How many rows one notch may move a rich edit view with `count` lines whose first visible line
/// is `first`, `visibleHeight` pixels high: the lines per notch, but never more than the visible
/// height. `distance(k)` gives the pixel distance from the first visible line to the line k rows
/// away in the direction of travel (binary search over it; it is not called for every row).
int RichWheelRows(int lines, int visibleHeight, int first, int count, bool upward,
                  const std::function<int(int k)>& distance);

/// The line a rich edit view scrolls to from `first` by `rows` with lines 0 .. last; nothing when
/// it stays where it is (but at the top, scrolling up still aligns line 0 exactly).
std::optional<int> RichScrollTarget(int first, int last, int rows);

/// The vertical scroll position (pixels from the top of the text) that puts line `target` at the
/// top. `yTarget`, `yFirst` and `yZero`: client y of the target line, the first visible line and
/// character 0; `top`: the formatting rectangle's top; `targetHeight`: the target line's height.
/// A first line partly hidden above the top adds what is hidden, at most the target line's
/// height less one, unless the target is the last line.
int RichScrollY(int target, int last, int yTarget, int yFirst, int yZero, int top,
                int targetHeight);

/// The horizontal position a vertical wheel scroll keeps: learns the inset of the text from the
/// rectangle's left edge while the view is unscrolled, then keeps the view where it is.
struct WheelInset {
    int leftInset = 0;
    bool leftKnown = false;
    /// Scroll position x, the rectangle's left and character 0's x; gives the x to set, or
    /// nothing to leave it.
    std::optional<int> X(int scrollX, int left, int xZero);
};

}  // namespace tamsor::view
