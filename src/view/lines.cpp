// Logical lines and the gutter's numbering of wrapped rows.
#include "view/lines.h"

#include <algorithm>

namespace tamsor::view {

void LogicalLines::assign(std::u16string_view text) {
    // Position 0 starts a line even in empty text, so count() is 1 there and lineOf has a start to
    // find.
    starts_.assign(1, 0);
    length_ = 0;
    afterCr_ = false;
    append(text);
}

void LogicalLines::append(std::u16string_view more) {
    for (const char16_t u : more) {
        // Clearing the flag lets one CR absorb one LF at most. "a", CR, LF, "b" gives the starts 0
        // and 2 and the length 3.
        if (u == u'\n' && afterCr_) {
            afterCr_ = false;
            continue;
        }
        ++length_;
        afterCr_ = u == u'\r';
        if (afterCr_) starts_.push_back(length_);
    }
}

std::size_t LogicalLines::cut(long& pos, long removed, long inserted) {
    // pos is clamped first because the limit of removed depends on it, and the caller sees the
    // clamped value through the reference.
    pos = std::clamp(pos, 0L, length_);
    removed = std::clamp(removed, 0L, length_ - pos);
    // A start s follows a break at s - 1: the breaks removed are the starts in
    // (pos, pos + removed].
    const auto first = std::upper_bound(starts_.begin(), starts_.end(), pos);
    const auto last = std::upper_bound(first, starts_.end(), pos + removed);
    const long delta = inserted - removed;
    // Start 0 survives, since the erased range begins above pos. With starts 0, 2, 4, removing one
    // unit at 1 drops the start 2 and moves 4 to 3.
    for (auto it = last; it != starts_.end(); ++it) *it += delta;
    const auto at = starts_.erase(first, last);
    length_ += delta;
    afterCr_ = false;
    return static_cast<std::size_t>(at - starts_.begin());
}

void LogicalLines::replace(long pos, long removed, std::u16string_view inserted) {
    const auto n = static_cast<long>(inserted.size());
    // This must come before the loop, which computes the new starts from the pos that cut has
    // clamped.
    std::size_t at = cut(pos, removed, n);
    std::vector<long> added;
    for (long i = 0; i < n; ++i) {
        if (inserted[static_cast<std::size_t>(i)] == u'\r') added.push_back(pos + i + 1);
    }
    // The new starts lie in pos + 1 to pos + n and the shifted ones beyond that, so the vector
    // stays sorted for the binary searches.
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

void LogicalLines::replace(long pos, long removed, long inserted) {
    cut(pos, removed, std::max(inserted, 0L));
}

int LogicalLines::lineOf(long pos) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), pos);
    if (after == starts_.begin()) return 0;
    return static_cast<int>(after - starts_.begin()) - 1;
}

long LogicalLines::startOf(int line) const {
    return starts_[static_cast<std::size_t>(std::clamp(line, 0, count() - 1))];
}

bool LogicalLines::startsLine(long pos) const {
    return std::binary_search(starts_.begin(), starts_.end(), pos);
}

int LogicalLines::breaksIn(long a, long b) const {
    if (b <= a) return 0;
    // Breaks at a .. b - 1 are the starts a + 1 .. b.
    const auto first = std::upper_bound(starts_.begin(), starts_.end(), a);
    const auto last = std::upper_bound(first, starts_.end(), b);
    return static_cast<int>(last - first);
}

std::vector<int> GutterRowNumbers(const LogicalLines& lines, std::span<const long> rowStarts) {
    std::vector<int> numbers;
    numbers.reserve(rowStarts.size());
    for (const long start : rowStarts) {
        // With line starts 0 and 12, rows starting at 0, 5 and 12 get 1, 0 and 2.
        numbers.push_back(lines.startsLine(start) ? lines.lineOf(start) + 1 : 0);
    }
    return numbers;
}

int DecimalDigits(int n) {
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace tamsor::view
