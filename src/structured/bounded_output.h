// Output sinks of the formatters: one that only counts, one that appends, both bounded.
//
// Indentation grows with nesting depth, so a small document can need a huge output. Each
// formatter runs once over a SizeCounter to validate the input and measure the output, and
// only then, with the exact size reserved, over a StringOutput; a refused document costs no
// memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamsor::structured::detail {

class SizeCounter {
public:
    explicit SizeCounter(std::size_t max) : max_(max) {}

    /// Counts bytes, or returns false (and stays false) when that would pass the limit.
    bool put(std::string_view bytes) { return add(bytes.size(), 1); }
    bool put(char) { return add(1, 1); }
    bool putRepeated(std::string_view unit, std::size_t times) { return add(unit.size(), times); }
    bool empty() const { return size_ == 0; }
    bool overflow() const { return overflow_; }
    std::size_t size() const { return size_; }

private:
    bool add(std::size_t unit, std::size_t times) {
        if (overflow_ || (times > 0 && unit > (max_ - size_) / times)) {
            overflow_ = true;
            return false;
        }
        size_ += unit * times;
        return true;
    }
    std::size_t max_;
    std::size_t size_ = 0;
    bool overflow_ = false;
};

/// Appends to a string whose final size a SizeCounter has already measured.
class StringOutput {
public:
    StringOutput(std::string& out, std::size_t size) : out_(out) { out_.reserve(size); }

    bool put(std::string_view bytes) {
        out_.append(bytes);
        return true;
    }
    bool put(char c) {
        out_.push_back(c);
        return true;
    }
    bool putRepeated(std::string_view unit, std::size_t times) {
        for (std::size_t k = 0; k < times; ++k) out_.append(unit);
        return true;
    }
    bool empty() const { return out_.empty(); }

private:
    std::string& out_;
};

}  // namespace tamsor::structured::detail
