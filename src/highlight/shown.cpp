/*
 * Keeps a record of the colour each unit of a text is showing, so that only stretches with a wrong
 * colour need painting. After an edit, follow compares the remembered text with the new one, moves
 * the known colours along and marks the new units unknown. WantedColours gives the target,
 * differences turns the mismatches into runs, and FirstWhere puts the runs meeting a given range
 * in front. Each run that has been painted is reported through painted, or it would show up as a
 * difference again. The remembered text and the colours must keep the same length, and follow has
 * to run before differences so that both sides index the same text.
 */
#include "highlight/shown.h"

#include <algorithm>

namespace tamsor::highlight {

std::vector<Colour> WantedColours(const std::vector<Paint>& paints, std::size_t length,
                                  Colour foreground) {
    const std::vector<int> roles = RolesPerUnit(paints, length);
    std::vector<Colour> out(length, foreground);
    for (std::size_t i = 0; i < length; ++i) {
        if (roles[i] >= 0) out[i] = RoleColour(static_cast<Role>(roles[i]));
    }
    return out;
}

// Merges one more changed range by keeping the smallest untouched prefix and suffix seen so far.
// Ends 5 and 3 in a text of 10 are swapped and leave 3 units before and 5 after. The clamps run in
// this order so that length - b cannot be negative.
void EditBounds::note(std::int32_t a, std::int32_t b, std::int32_t length) {
    if (a > b) std::swap(a, b);
    a = std::max(a, std::int32_t{0});
    b = std::max(b, a);
    length = std::max(length, b);
    FromStart = std::min(FromStart, a);
    FromEnd = std::min(FromEnd, length - b);
}

TextEdit EditBetween(std::u16string_view before, std::u16string_view after,
                     const EditBounds& bounds) {
    const std::size_t n0 = before.size();
    const std::size_t n1 = after.size();
    const std::size_t shorter = std::min(n0, n1);
    std::size_t p = 0;
    while (p < shorter && before[p] == after[p]) ++p;
    // The suffix may use only what the prefix left of the shorter text, otherwise the two could
    // overlap and the counts below would wrap around.
    std::size_t s = 0;
    while (s < shorter - p && before[n0 - 1 - s] == after[n1 - 1 - s]) ++s;
    std::size_t removed = n0 - p - s;
    std::size_t inserted = n1 - p - s;
    // A pure insertion (or removal) found at p may have been made further left wherever the text
    // repeats with the edit's length as period; its units there are new too.
    if ((removed == 0) != (inserted == 0)) {
        // From "aa" to "aaa" the prefix is 2 and one unit is inserted at the end, though it may
        // have been typed anywhere. The walk goes back to 0, and the edit becomes 2 removed and 3
        // inserted at 0.
        const std::u16string_view longer = removed == 0 ? after : before;
        const std::size_t k = removed + inserted;
        std::size_t a = p;
        while (a > 0 && longer[a - 1] == longer[a - 1 + k]) --a;
        removed += p - a;
        inserted += p - a;
        p = a;
    }
    // Noted bounds can only widen the edit. This catches units replaced by equal ones: "abc"
    // against "abc" with bounds 1 and 1 gives 2 removed and 2 inserted at 1, although the texts
    // are the same.
    if (bounds.any()) {
        const std::size_t fromStart = static_cast<std::size_t>(std::max(bounds.FromStart, 0));
        const std::size_t fromEnd = static_cast<std::size_t>(std::max(bounds.FromEnd, 0));
        const std::size_t start = std::min(p, fromStart);
        const std::size_t suffix = std::min(s, fromEnd);
        removed = n0 - start - suffix;
        inserted = n1 - start - suffix;
        p = start;
    }
    return {static_cast<std::int32_t>(p), static_cast<std::int32_t>(removed),
            static_cast<std::int32_t>(inserted)};
}

void ShownColours::forget(std::u16string_view text) {
    text_.assign(text);
    colours_.assign(text.size(), kUnknownColour);
    tracking_ = true;
}

void ShownColours::fill(Colour colour) {
    std::fill(colours_.begin(), colours_.end(), colour);
}

// A span that merely touches the edit counts as hit and grows over the inserted units: 2 to 5 with
// one unit inserted at 5 becomes 2 to 6. A span swallowed by a pure removal comes out empty.
// Number and order of the spans are kept.
std::vector<Span> SpansAfter(const std::vector<Span>& spans, const TextEdit& edit) {
    std::vector<Span> out;
    out.reserve(spans.size());
    const std::int32_t removedEnd = edit.Start + edit.Removed;
    const std::int32_t insertedEnd = edit.Start + edit.Inserted;
    const std::int32_t shift = edit.Inserted - edit.Removed;
    for (const Span& s : spans) {
        if (s.End < edit.Start) {
            out.push_back(s);
        } else if (s.Start > removedEnd) {
            out.push_back({s.Start + shift, s.End + shift});
        } else {
            const std::int32_t end = s.End > removedEnd ? s.End + shift : insertedEnd;
            out.push_back({std::min(s.Start, edit.Start), std::max(end, insertedEnd)});
        }
    }
    return out;
}

TextEdit ShownColours::follow(std::u16string_view text, const EditBounds& bounds) {
    if (!tracking_) {
        forget(text);
        return {0, 0, static_cast<std::int32_t>(text.size())};
    }
    const TextEdit e = EditBetween(text_, text, bounds);
    if (e.Removed == 0 && e.Inserted == 0) return e;
    std::vector<Colour> next;
    next.reserve(text.size());
    // Start and Removed index the old colours, so the new list is built beside them: kept head,
    // unknown units, kept tail. Its length equals that of the new text.
    const auto start = colours_.begin() + e.Start;
    next.insert(next.end(), colours_.begin(), start);
    next.insert(next.end(), static_cast<std::size_t>(e.Inserted), kUnknownColour);
    next.insert(next.end(), start + e.Removed, colours_.end());
    colours_ = std::move(next);
    text_.assign(text);
    return e;
}

void ShownColours::painted(const ColourRun& run) {
    const auto n = static_cast<std::int32_t>(colours_.size());
    const std::int32_t a = std::clamp(run.span.Start, std::int32_t{0}, n);
    const std::int32_t b = std::clamp(run.span.End, a, n);
    std::fill(colours_.begin() + a, colours_.begin() + b, run.colour);
}

// Within a stretch of one wanted colour, a run reaches from the first wrong unit to the last,
// taking in correct units between them. If units 0 and 2 of four are wrong, the result is the
// single run 0 to 3.
std::vector<ColourRun> ShownColours::differences(const std::vector<Colour>& wanted) const {
    std::vector<ColourRun> out;
    const std::size_t n = std::min(wanted.size(), colours_.size());
    std::size_t i = 0;
    while (i < n) {
        if (colours_[i] == wanted[i]) {
            ++i;
            continue;
        }
        const Colour c = wanted[i];
        std::size_t last = i;
        std::size_t j = i + 1;
        for (; j < n && wanted[j] == c; ++j) {
            if (colours_[j] != c) last = j;
        }
        out.push_back({{static_cast<std::int32_t>(i), static_cast<std::int32_t>(last + 1)}, c});
        i = j;
    }
    return out;
}

// Order is runs meeting the range, then those after it, then those before it. For 10 to 20, the
// runs 0 to 5, 12 to 15 and 30 to 40 come out as 12 to 15, 30 to 40, 0 to 5.
std::vector<ColourRun> FirstWhere(const std::vector<ColourRun>& runs, Span first) {
    std::vector<ColourRun> out;
    out.reserve(runs.size());
    const auto meets = [&](const ColourRun& r) {
        return r.span.Start < first.End && first.Start < r.span.End;
    };
    for (const ColourRun& r : runs) {
        if (meets(r)) out.push_back(r);
    }
    for (const ColourRun& r : runs) {
        if (!meets(r) && r.span.Start >= first.End) out.push_back(r);
    }
    for (const ColourRun& r : runs) {
        if (!meets(r) && r.span.End <= first.Start) out.push_back(r);
    }
    return out;
}

}  // namespace tamsor::highlight
