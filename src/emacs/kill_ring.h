// The program-wide Emacs kill ring: killed texts, newest first, at most 32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace tamsor::emacs {

class KillRing {
public:
    static constexpr std::size_t kCapacity = 32;

    /// Puts text in front and drops entries beyond the 32nd. Duplicates and empty texts are
    /// the caller's to refuse.
    void Push(std::string text);
    /// The entry at a cyclic index from the newest (0); negative indexes count back from the
    /// oldest (-1). The empty text when the ring is empty.
    std::string Entry(std::int64_t index) const;
    /// Replaces the newest entry (a kill joined to the one before it); pushes into an empty ring.
    void ReplaceNewest(std::string text);
    std::size_t Size() const { return entries_.size(); }

private:
    std::deque<std::string> entries_;  // CR line breaks, newest first
};

}  // namespace tamsor::emacs
