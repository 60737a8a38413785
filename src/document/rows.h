// The rows of a CSV or TSV text: every field's bytes in one block, fields and rows as offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace tamsor::document {

/// Rows of fields. A quarter of a million rows are three allocations, not one per row and
/// field: the field text lies in one string and each field is the offset of its end. Offsets are
/// 32-bit, so the fields of one Rows hold at most 4 GiB (Fits says whether a row still fits).
class Rows {
    struct Entry {
        std::uint32_t first;  // index of the row's first field end in ends_
        std::uint32_t count;  // fields in the row
        std::uint32_t start;  // offset of the row's first byte in text_
    };

public:
    /// One row: its fields as views into the rows, valid until the rows change.
    class Row {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = std::string_view;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = std::string_view;

            iterator() = default;
            iterator(const Row* row, std::size_t k) : row_(row), k_(k) {}
            std::string_view operator*() const { return (*row_)[k_]; }
            iterator& operator++() {
                ++k_;
                return *this;
            }
            iterator operator++(int) {
                iterator was = *this;
                ++k_;
                return was;
            }
            friend bool operator==(const iterator& a, const iterator& b) { return a.k_ == b.k_; }

        private:
            const Row* row_ = nullptr;
            std::size_t k_ = 0;
        };

        Row(const Rows& rows, const Entry& entry) : rows_(&rows), entry_(entry) {}

        std::size_t size() const { return entry_.count; }
        bool empty() const { return entry_.count == 0; }
        std::string_view operator[](std::size_t k) const {
            const std::uint32_t* ends = rows_->ends_.data() + entry_.first;
            const std::uint32_t begin = k == 0 ? entry_.start : ends[k - 1];
            return std::string_view(rows_->text_.data() + begin, ends[k] - begin);
        }
        iterator begin() const { return iterator(this, 0); }
        iterator end() const { return iterator(this, entry_.count); }
        /// The fields as strings of their own.
        std::vector<std::string> Strings() const { return {begin(), end()}; }

        friend bool operator==(const Row& a, const std::vector<std::string>& b) {
            if (a.size() != b.size()) return false;
            for (std::size_t k = 0; k < a.size(); ++k) {
                if (a[k] != b[k]) return false;
            }
            return true;
        }
        friend bool operator==(const Row& a, const Row& b) {
            if (a.size() != b.size()) return false;
            for (std::size_t k = 0; k < a.size(); ++k) {
                if (a[k] != b[k]) return false;
            }
            return true;
        }

    private:
        const Rows* rows_;
        Entry entry_;
    };

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Row;

        iterator() = default;
        iterator(const Rows* rows, std::size_t i) : rows_(rows), i_(i) {}
        Row operator*() const { return (*rows_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++i_;
            return was;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }

    private:
        const Rows* rows_ = nullptr;
        std::size_t i_ = 0;
    };

    Rows() = default;
    Rows(std::initializer_list<std::vector<std::string>> rows) {
        for (const auto& row : rows) push_back(row);
    }

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    Row operator[](std::size_t i) const { return Row(*this, rows_[i]); }
    Row back() const { return Row(*this, rows_.back()); }
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, rows_.size()); }
    void clear() {
        text_.clear();
        ends_.clear();
        rows_.clear();
        garbage_ = 0;
        garbageFields_ = 0;
    }

    /// Room for this many rows, fields and bytes of field text (memory is only reserved).
    void Reserve(std::size_t rows, std::size_t fields, std::size_t bytes) {
        rows_.reserve(rows);
        ends_.reserve(fields);
        text_.reserve(bytes);
    }

    /// True when a row of these fields can still be added or set.
    bool Fits(std::size_t fields, std::size_t bytes) const {
        return ends_.size() + fields <= kMaxOffset && text_.size() + bytes <= kMaxOffset;
    }

    void push_back(const std::vector<std::string>& fields) { pushFields(fields); }
    void push_back(const Row& fields) { pushFields(fields); }

    /// Replaces row i by these fields; the old fields' room is given back once it outweighs the
    /// rest.
    void SetRow(std::size_t i, const std::vector<std::string>& fields);

    // Building rows field by field, as the reader does: a row, then for each field its bytes
    // in one or more pieces and its end.
    void StartRow() {
        rows_.push_back({static_cast<std::uint32_t>(ends_.size()), 0,
                         static_cast<std::uint32_t>(text_.size())});
    }
    void Append(std::string_view bytes) { text_.append(bytes); }
    void Append(char c) { text_.push_back(c); }
    void EndField() {
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
        ++rows_.back().count;
    }
    void AddField(std::string_view field) {
        Append(field);
        EndField();
    }
    friend bool operator==(const Rows& a, const Rows& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!(a[i] == b[i])) return false;
        }
        return true;
    }

private:
    template <class Fields>
    void pushFields(const Fields& fields) {
        StartRow();
        for (const std::string_view field : fields) AddField(field);
    }

    static constexpr std::size_t kMaxOffset = UINT32_MAX;

    std::string text_;
    std::vector<std::uint32_t> ends_;
    std::vector<Entry> rows_;
    std::size_t garbage_ = 0;        // bytes of text_ no row uses any more
    std::size_t garbageFields_ = 0;  // entries of ends_ no row uses any more
};

}  // namespace tamsor::document
