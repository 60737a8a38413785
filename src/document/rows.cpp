// Replacing a row in the flat rows, and giving back the room of replaced rows.
#include "document/rows.h"

namespace tamsor::document {

void Rows::SetRow(std::size_t i, const std::vector<std::string>& fields) {
    const Entry old = rows_[i];
    const std::uint32_t oldEnd = old.count == 0 ? old.start : ends_[old.first + old.count - 1];
    garbage_ += oldEnd - old.start;
    garbageFields_ += old.count;
    // The new fields go at the end; the row points at them.
    const Entry fresh{static_cast<std::uint32_t>(ends_.size()), 0,
                      static_cast<std::uint32_t>(text_.size())};
    rows_[i] = fresh;
    for (const std::string& field : fields) {
        text_.append(field);
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
        ++rows_[i].count;
    }
    if (garbage_ <= text_.size() / 2 && garbageFields_ <= ends_.size() / 2) return;
    // More than half the text is unused: rebuild it with only the rows' own fields, in order.
    Rows packed;
    packed.Reserve(rows_.size(), ends_.size() - garbageFields_, text_.size() - garbage_);
    for (const Row row : *this) packed.push_back(row);
    *this = std::move(packed);
}

}  // namespace tamsor::document
