// Merging a run of changes into the stretches of the text they touched.
#include <algorithm>
#include <iterator>

#include "port/text_port.h"

namespace tamsor::port {

std::vector<ChangedRegion> MergeChanges(const std::vector<TextPort::Span>& changes) {
    // The stretches so far, in the current text's positions (newStart, newEnd) and the old
    // text's (oldStart, oldEnd); between them the text is unchanged, shifted by the growth of
    // the stretches before.
    std::vector<ChangedRegion> regions;
    for (const TextPort::Span& c : changes) {
        const Pos16 start = c.start;
        const Pos16 end = c.start + c.removed;
        const Pos16 growth = c.inserted - c.removed;
        // The stretches this change touches or overlaps: [first, last).
        auto first = std::find_if(regions.begin(), regions.end(),
                                  [&](const ChangedRegion& r) { return r.newEnd >= start; });
        auto last = std::find_if(first, regions.end(),
                                 [&](const ChangedRegion& r) { return r.newStart > end; });
        const Pos16 shiftBefore =
            first == regions.begin() ? 0 : std::prev(first)->newEnd - std::prev(first)->oldEnd;
        const Pos16 shiftThrough =
            last == regions.begin() ? 0 : std::prev(last)->newEnd - std::prev(last)->oldEnd;
        const Pos16 lo = first != last ? std::min(start, first->newStart) : start;
        const Pos16 hi = first != last ? std::max(end, std::prev(last)->newEnd) : end;
        const ChangedRegion merged{lo - shiftBefore, hi - shiftThrough, lo, hi + growth};
        for (auto it = last; it != regions.end(); ++it) {
            it->newStart += growth;
            it->newEnd += growth;
        }
        const auto at = regions.erase(first, last);
        regions.insert(at, merged);
    }
    return regions;
}

}  // namespace tamsor::port
