// Appending to a string that must not grow beyond a byte limit (used by the formatters).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tamsor::document::detail {

class BoundedOutput {
public:
    BoundedOutput(std::string& out, std::size_t max) : out_(out), max_(max) {}

    /// Appends bytes, or returns false (and stays false) when that would pass the limit.
    bool put(std::string_view bytes) {
        if (overflow_ || bytes.size() > room()) return fail();
        out_.append(bytes);
        return true;
    }
    bool put(char c) {
        if (overflow_ || room() == 0) return fail();
        out_.push_back(c);
        return true;
    }
    bool putRepeated(std::string_view unit, std::size_t times) {
        if (overflow_ || (times > 0 && unit.size() > room() / times)) return fail();
        for (std::size_t k = 0; k < times; ++k) out_.append(unit);
        return true;
    }
    bool overflow() const { return overflow_; }
    bool empty() const { return out_.empty(); }

private:
    std::size_t room() const { return max_ - std::min(max_, out_.size()); }
    bool fail() {
        overflow_ = true;
        return false;
    }
    std::string& out_;
    std::size_t max_;
    bool overflow_ = false;
};

}  // namespace tamsor::document::detail
