// The Emacs kill ring.
#include "emacs/kill_ring.h"

#include <utility>

namespace tamsor::emacs {

void KillRing::Push(std::string text) {
    entries_.push_front(std::move(text));
    if (entries_.size() > kCapacity) entries_.pop_back();
}

void KillRing::ReplaceNewest(std::string text) {
    if (entries_.empty()) {
        Push(std::move(text));
        return;
    }
    entries_.front() = std::move(text);
}

std::string KillRing::Entry(std::int64_t index) const {
    if (entries_.empty()) return {};
    const auto n = static_cast<std::int64_t>(entries_.size());
    // An index may lie outside the ring on either side. With 3 entries, -1 gives (3 - 1) % 3 = 2,
    // the oldest, and 4 gives (3 + 1) % 3 = 1.
    return entries_[static_cast<std::size_t>((n + index % n) % n)];
}

}  // namespace tamsor::emacs
