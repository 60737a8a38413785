// Line alignment: trimmed head and tail, unique-line anchors, a bounded diff for what is left.
#include "document/line_diff.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace tamsor::document {

namespace {

// Anchoring recurses into the stretches between anchors; past this depth a stretch is
// aligned by the bounded diff or replaced whole, so no input can make the work quadratic.
constexpr int kMaxDepth = 24;
// The bounded diff gives up beyond this many inserted plus deleted lines, or earlier on a
// long stretch so that it never compares more than about kDiffWork pairs of lines.
constexpr std::size_t kDiffMaxEdits = 256;
constexpr std::size_t kDiffWork = std::size_t{1} << 26;

class Aligner {
public:
    Aligner(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b)
        : a_(a), b_(b), ha_(Hashes(a)), hb_(Hashes(b)) {}

    std::vector<LineRun> Run() {
        Align(0, a_.size(), 0, b_.size(), 0);
        return std::move(runs_);
    }

private:
    // 16 bytes: the table for a 32 MiB text of short lines stays a few tens of MiB. A
    // document has fewer than 2^32 lines; counts only need to tell 0, 1 and more apart.
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t indexA = 0;
        std::uint8_t countA = 0, countB = 0;
        bool used = false;
    };

    static std::vector<std::uint64_t> Hashes(const std::vector<std::string_view>& lines) {
        std::vector<std::uint64_t> out;
        out.reserve(lines.size());
        const std::hash<std::string_view> hash;
        for (const std::string_view line : lines) out.push_back(hash(line));
        return out;
    }

    bool Same(std::size_t i, std::size_t j) const { return ha_[i] == hb_[j] && a_[i] == b_[j]; }

    void Equal(std::size_t i, std::size_t j, std::size_t n) {
        if (n == 0) return;
        if (!runs_.empty() && runs_.back().Equal) {
            runs_.back().OldEnd += n;
            runs_.back().NewEnd += n;
            return;
        }
        runs_.push_back({i, i + n, j, j + n, true});
    }

    void Replace(std::size_t oa, std::size_t ob, std::size_t na, std::size_t nb) {
        if (oa == ob && na == nb) return;
        if (!runs_.empty() && !runs_.back().Equal) {
            runs_.back().OldEnd = ob;
            runs_.back().NewEnd = nb;
            return;
        }
        runs_.push_back({oa, ob, na, nb, false});
    }

    void Align(std::size_t oa, std::size_t ob, std::size_t na, std::size_t nb, int depth) {
        std::size_t head = 0;
        while (oa + head < ob && na + head < nb && Same(oa + head, na + head)) ++head;
        std::size_t tail = 0;
        while (tail < ob - oa - head && tail < nb - na - head &&
               Same(ob - 1 - tail, nb - 1 - tail)) {
            ++tail;
        }
        Equal(oa, na, head);
        Middle(oa + head, ob - tail, na + head, nb - tail, depth);
        Equal(ob - tail, nb - tail, tail);
    }

    void Middle(std::size_t oa, std::size_t ob, std::size_t na, std::size_t nb, int depth) {
        if (oa == ob || na == nb) {
            Replace(oa, ob, na, nb);
            return;
        }
        if (depth < kMaxDepth) {
            const std::vector<std::pair<std::size_t, std::size_t>> anchors =
                Anchors(oa, ob, na, nb);
            if (!anchors.empty()) {
                std::size_t i = oa, j = na;
                for (const auto& [ai, aj] : anchors) {
                    Align(i, ai, j, aj, depth + 1);
                    Equal(ai, aj, 1);
                    i = ai + 1;
                    j = aj + 1;
                }
                Align(i, ob, j, nb, depth + 1);
                return;
            }
        }
        if (Diff(oa, ob, na, nb)) return;
        Replace(oa, ob, na, nb);
    }

    // Lines occurring exactly once in both stretches, as (old, new) index pairs, reduced to
    // the longest run increasing on both sides.
    std::vector<std::pair<std::size_t, std::size_t>> Anchors(std::size_t oa, std::size_t ob,
                                                             std::size_t na, std::size_t nb) {
        std::size_t capacity = 16;
        while (capacity < ((ob - oa) + (nb - na)) * 3 / 2) capacity *= 2;
        std::vector<Slot> table(capacity);
        const std::size_t mask = capacity - 1;
        auto find = [&](std::uint64_t hash) -> Slot& {
            std::size_t k = static_cast<std::size_t>(hash ^ (hash >> 29)) & mask;
            while (table[k].used && table[k].hash != hash) k = (k + 1) & mask;
            Slot& slot = table[k];
            slot.used = true;
            slot.hash = hash;
            return slot;
        };
        for (std::size_t i = oa; i < ob; ++i) {
            Slot& slot = find(ha_[i]);
            if (slot.countA == 0) slot.indexA = static_cast<std::uint32_t>(i);
            if (slot.countA < 2) ++slot.countA;
        }
        // (old index, new index) in new order; the old indices are what must increase.
        std::vector<std::pair<std::size_t, std::size_t>> candidates;
        for (std::size_t j = na; j < nb; ++j) {
            Slot& slot = find(hb_[j]);
            if (slot.countB < 2) ++slot.countB;
        }
        for (std::size_t j = na; j < nb; ++j) {
            const Slot& slot = find(hb_[j]);
            // Equal hashes of different lines only cost an anchor.
            if (slot.countA == 1 && slot.countB == 1 && a_[slot.indexA] == b_[j]) {
                candidates.emplace_back(slot.indexA, j);
            }
        }
        if (candidates.empty()) return {};

        // Longest increasing subsequence by patience sorting.
        std::vector<std::size_t> tops;  // index into candidates of the top of each pile
        std::vector<std::size_t> previous(candidates.size(), SIZE_MAX);
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            const auto pile = std::lower_bound(
                tops.begin(), tops.end(), candidates[k].first,
                [&](std::size_t top, std::size_t value) { return candidates[top].first < value; });
            if (pile != tops.begin()) previous[k] = *(pile - 1);
            if (pile == tops.end()) {
                tops.push_back(k);
            } else {
                *pile = k;
            }
        }
        std::vector<std::pair<std::size_t, std::size_t>> anchors;
        for (std::size_t k = tops.back(); k != SIZE_MAX; k = previous[k]) {
            anchors.push_back(candidates[k]);
        }
        std::reverse(anchors.begin(), anchors.end());
        return anchors;
    }

    // Myers' diff; false when it needs more edits than the budget allows.
    bool Diff(std::size_t oa, std::size_t ob, std::size_t na, std::size_t nb) {
        const std::size_t span = (ob - oa) + (nb - na);
        const std::size_t edits = std::min({span, kDiffMaxEdits, kDiffWork / span});
        if (edits == 0) return false;
        const int n = static_cast<int>(ob - oa), m = static_cast<int>(nb - na);
        const int maxD = static_cast<int>(edits);
        const int offset = maxD + 1;
        std::vector<int> v(static_cast<std::size_t>(2 * maxD + 3), 0);
        std::vector<std::vector<int>> trace;
        int found = -1;
        for (int d = 0; d <= maxD && found < 0; ++d) {
            trace.push_back(v);
            for (int k = -d; k <= d; k += 2) {
                const auto at = [&](int kk) -> int& {
                    return v[static_cast<std::size_t>(kk + offset)];
                };
                int x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
                int y = x - k;
                while (x < n && y < m &&
                       Same(oa + static_cast<std::size_t>(x), na + static_cast<std::size_t>(y))) {
                    ++x;
                    ++y;
                }
                at(k) = x;
                if (x >= n && y >= m) {
                    found = d;
                    break;
                }
            }
        }
        if (found < 0) return false;

        // Walk back from the end, collecting snakes and single edits, then emit in order.
        struct Step {
            int x0, y0, x1, y1;  // an edit from (x0,y0) to the snake start, then the snake
            int sx, sy;
        };
        std::vector<Step> steps;
        int x = n, y = m;
        for (int d = found; d > 0; --d) {
            const std::vector<int>& pv = trace[static_cast<std::size_t>(d)];
            const auto at = [&](int kk) { return pv[static_cast<std::size_t>(kk + offset)]; };
            const int k = x - y;
            const int pk = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
            const int px = at(pk), py = px - pk;
            const int sx = pk == k + 1 ? px : px + 1;
            const int sy = sx - k;
            steps.push_back({px, py, x, y, sx, sy});
            x = px;
            y = py;
        }
        const auto o = [&](int i) { return oa + static_cast<std::size_t>(i); };
        const auto nn = [&](int j) { return na + static_cast<std::size_t>(j); };
        Equal(oa, na, static_cast<std::size_t>(x));  // the snake from (0,0)
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            Replace(o(it->x0), o(it->sx), nn(it->y0), nn(it->sy));
            Equal(o(it->sx), nn(it->sy), static_cast<std::size_t>(it->x1 - it->sx));
        }
        return true;
    }

    const std::vector<std::string_view>& a_;
    const std::vector<std::string_view>& b_;
    const std::vector<std::uint64_t> ha_, hb_;
    std::vector<LineRun> runs_;
};

}  // namespace

std::vector<LineRun> AlignLines(const std::vector<std::string_view>& oldLines,
                                const std::vector<std::string_view>& newLines) {
    return Aligner(oldLines, newLines).Run();
}

}  // namespace tamsor::document
