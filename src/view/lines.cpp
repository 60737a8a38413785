// Logical lines and the gutter's numbering of wrapped rows.
#include "view/lines.h"

#include <algorithm>

namespace tamsor::view {

void LogicalLines::assign(std::u16string_view text) {
    starts_.clear();
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') starts_.push_back(static_cast<long>(i + 1));
    }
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

std::vector<int> GutterRowNumbers(const LogicalLines& lines, std::span<const long> rowStarts) {
    std::vector<int> numbers;
    numbers.reserve(rowStarts.size());
    for (const long start : rowStarts) {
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
