// Wheel arithmetic.
#include "view/wheel.h"

#include <algorithm>
#include <cstdlib>

namespace tamsor::view {

namespace {

bool Opposite(int a, int b) {
    return (a < 0 && b > 0) || (a > 0 && b < 0);
}

}  // namespace

int WheelCarry::Rows(int delta, int rowsPerNotch) {
    if (rowsPerNotch == 0) {
        carry_ = 0;
        return 0;
    }
    if (delta == 0) return 0;
    if (Opposite(delta, carry_)) carry_ = 0;
    const long long total = static_cast<long long>(rowsPerNotch) * delta + carry_;
    // Division and remainder both truncate toward zero, so the rest keeps the sign of the total.
    // At 3 rows per notch, a delta of 30 gives 0 rows and carries 90; another 30 makes 180, which
    // gives 1 row and carries 60.
    carry_ = static_cast<int>(total % kWheelDelta);
    return static_cast<int>(total / kWheelDelta);
}

int WheelCarry::Steps(int delta) {
    if (delta == 0) return 0;
    if (Opposite(delta, carry_)) carry_ = 0;
    const long long total = static_cast<long long>(carry_) + delta;
    carry_ = static_cast<int>(total % kWheelDelta);
    return static_cast<int>(total / kWheelDelta);
}

int TableRowsPerNotch(int lines, int countPerPage) {
    if (lines < 2) return lines;
    return std::min(lines, std::max(1, countPerPage));
}

int RichWheelRows(int lines, int visibleHeight, int first, int count, bool upward,
                  const std::function<int(int k)>& distance) {
    const int v = std::max(visibleHeight, 1);
    const int available = upward ? first : count - first - 1;
    const int wanted = std::min(lines, v);
    // With no row left in this direction, distance is not called.
    if (available < 1) return wanted;
    int hi = std::min(available, wanted);
    const int far = distance(hi);
    if (far > v) {
        // The largest k below hi whose rows still fit the visible height.
        int lo = 0;
        // Throughout the loop distance(hi) exceeds v and lo fits, which relies on distances not
        // shrinking as k grows. With rows of 40 pixels, v = 100 and hi = 3, lo goes to 1, then 2,
        // and 2 is the result.
        while (lo + 1 < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (distance(mid) > v) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
        // A single row taller than the view still moves by one.
        return std::max(lo, 1);
    }
    // far is the divisor below, so zero or less must leave here.
    if (hi >= wanted || far <= 0) return hi;
    // Fewer rows left than wanted: as many as the page allows at their height.
    return std::min(wanted, std::max(hi, static_cast<int>(static_cast<long long>(v) * hi / far)));
}

std::optional<int> RichScrollTarget(int first, int last, int rows) {
    if (last < 0) return std::nullopt;
    const long long wanted = static_cast<long long>(first) + rows;
    const int target = static_cast<int>(std::clamp<long long>(wanted, 0, last));
    if (target == first && !(target == 0 && rows < 0)) return std::nullopt;
    return target;
}

int RichScrollY(int target, int last, int yTarget, int yFirst, int yZero, int top,
                int targetHeight) {
    // The difference of two client positions does not depend on the current scrolling: yTarget 40
    // and yZero -200 give 240.
    long long y = target == 0 ? 0 : static_cast<long long>(yTarget) - yZero;
    if (yFirst < top) {
        long long hidden = static_cast<long long>(top) - yFirst;
        if (target != last)
            hidden = std::min<long long>(hidden, targetHeight < 2 ? 0 : targetHeight - 1);
        y += hidden;
    }
    return static_cast<int>(std::max<long long>(y, 0));
}

std::optional<int> WheelInset::X(int scrollX, int left, int xZero) {
    if (scrollX == 0 && xZero >= left) {
        leftInset = xZero - left;
        leftKnown = true;
    }
    // The scroll position implied by where character 0 is now: inset 4, left 10 and xZero -36 give
    // 50. Until the inset is known, a result within 2 pixels of scrollX is not used.
    const int l = leftInset + left - xZero;
    if (leftKnown || (l > 0 && std::abs(l - scrollX) > 2)) return std::max(l, 0);
    return std::nullopt;
}

}  // namespace tamsor::view
