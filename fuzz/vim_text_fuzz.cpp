// Fuzzes the Vim text model: every motion and selection stays within 0 … n, the UTF-16
// mapping agrees with itself, and a patched snapshot equals one built afresh.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "text/utf.h"
#include "vim/text.h"

using namespace tamsor::vim;

namespace {

// The last entry is no motion at all: the loop below expects Motion to report it as unknown while
// still returning a position inside the text.
constexpr std::string_view kMotions[] = {
    "left",       "right",     "up",         "down",      "half-up",
    "half-down",  "word-next", "word-prev",  "word-end",  "line-start",
    "line-first", "line-end",  "first-line", "last-line", "no-such-motion"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::size_t steps = in.ConsumeIntegralInRange<std::size_t>(0, 16);
    // At most 16 × 6 = 96 bytes drive the motions and what is left becomes the text; a short input
    // simply leaves less, or an empty text.
    std::string ops = in.ConsumeBytesAsString(steps * 6);
    const std::string utf8 = in.ConsumeRemainingBytesAsString();

    const Text t = NewText(utf8);
    const CpPos n = t.Size();
    auto inRange = [n](CpPos p) { return p >= 0 && p <= n; };
    const std::u32string chars = t.Chars();
    for (char32_t c : chars) FUZZ_CHECK(c != U'\r');
    FUZZ_CHECK(!t.lines().empty() && t.lines()[0] == 0);
    // Row starts rise strictly and each later one directly follows a line feed. For "a\nb" the
    // starts 0 and 2 pass, because chars[1] is the break.
    for (std::size_t k = 1; k < t.lines().size(); ++k) {
        FUZZ_CHECK(t.lines()[k] > t.lines()[k - 1] && t.lines()[k] <= n);
        FUZZ_CHECK(chars[static_cast<std::size_t>(t.lines()[k] - 1)] == U'\n');
    }
    // The UTF-16 position of every code point maps back to it, and positions inside a pair
    // map to the pair.
    if (n < 4096) {
        // The end position n is included, since a caret may stand after the last character.
        for (CpPos p = 0; p <= n; ++p) {
            const Pos16 u = t.ToUtf16(p);
            FUZZ_CHECK(t.Index(u) == p);
            // A code point above 0xFFFF takes two units. With one at p = 1 after a plain letter, u
            // is 1, the next position is 3, and unit 2 in the middle must map back to 1.
            if (p < n && chars[static_cast<std::size_t>(p)] > 0xFFFF) {
                FUZZ_CHECK(t.ToUtf16(p + 1) == u + 2 && t.Index(u + 1) == p);
            }
        }
    }

    // Reads straight from the buffer of ops, so that string must stay alive and unchanged until
    // the loop ends.
    FuzzedDataProvider opsIn(reinterpret_cast<const std::uint8_t*>(ops.data()), ops.size());
    CpPos pos = 0;
    while (opsIn.remaining_bytes() > 0) {
        const auto name =
            kMotions[opsIn.ConsumeIntegralInRange<std::size_t>(0, std::size(kMotions) - 1)];
        // Count and goal may be -1, and a provider that has run dry yields the lower bound, so the
        // last step often runs with such values.
        const std::int64_t count = opsIn.ConsumeIntegralInRange<std::int64_t>(-1, 1000);
        const bool counted = opsIn.ConsumeBool();
        const std::int64_t goal = opsIn.ConsumeIntegralInRange<std::int64_t>(-1, 200);
        // Reaches two positions past either end on purpose: the calls below must bring an outside
        // position back into the text themselves.
        const CpPos anchor = opsIn.ConsumeIntegralInRange<CpPos>(-2, n + 2);

        const Landing l = t.Motion(pos, name, count, counted, goal);
        FUZZ_CHECK(inRange(l.pos));
        FUZZ_CHECK(l.known == (name != "no-such-motion"));
        // Only a known motion moves pos, so the motions chain from one landing to the next.
        if (l.known) pos = l.pos;
        FUZZ_CHECK(inRange(t.Next(anchor)) && inRange(t.Prev(anchor)) && inRange(t.Normal(anchor)));
        FUZZ_CHECK(t.Next(pos) >= pos && t.Prev(pos) <= pos);
        const std::int64_t row = t.Row(anchor);
        FUZZ_CHECK(row >= 0 && row < t.LineCount());
        FUZZ_CHECK(t.RowStart(row) <= t.RowEnd(row) && inRange(t.RowEnd(row)));
        // The goal can lie far beyond a short row; At must stay within that row, or Row would name
        // a different one.
        FUZZ_CHECK(inRange(t.At(row, goal)) && t.Row(t.At(row, goal)) == row);
        FUZZ_CHECK(t.Column(anchor) >= 0);
        FUZZ_CHECK(inRange(t.First(t.RowStart(row), t.RowEnd(row))));
        FUZZ_CHECK(inRange(t.WordChangeEnd(anchor, count)));
        // The anchor may lie before or after pos, yet spans must come out ordered; an empty span
        // is allowed.
        for (const char* kind : {"visual", "visual-line", "visual-block"}) {
            for (const Span& s : t.Selection(kind, anchor, pos)) {
                FUZZ_CHECK(inRange(s.Start) && inRange(s.End) && s.Start <= s.End);
            }
        }
        for (const Span& s : t.Block(anchor, pos, goal)) {
            FUZZ_CHECK(inRange(s.Start) && inRange(s.End) && s.Start <= s.End);
        }
    }

    // A patched snapshot equals one built from the patched text: replace a span with a short
    // run of letters, line breaks and characters outside the BMP.
    if (n < 4096) {
        // Both copies take the same edits: patched through the code under test, model as a plain
        // string of code points that serves as the reference.
        Text patched = t;
        std::u32string model = chars;
        FuzzedDataProvider edits(data, std::min<std::size_t>(size, 64));
        for (int k = 0; k < 4 && edits.remaining_bytes() > 0; ++k) {
            const auto m = static_cast<CpPos>(model.size());
            const CpPos s = edits.ConsumeIntegralInRange<CpPos>(0, m);
            // Removes at most eight code points. When s equals e the edit only inserts, and at s =
            // m it appends.
            const CpPos e = edits.ConsumeIntegralInRange<CpPos>(s, std::min<CpPos>(m, s + 8));
            std::u32string with;
            for (int i = edits.ConsumeIntegralInRange<int>(0, 3); i > 0; --i) {
                // No carriage return is among the picks, so building the model afresh has no new
                // one to deal with.
                constexpr char32_t kPick[] = {U'a', U'\n', U'\U0001F600', U'\u0301'};
                with.push_back(kPick[edits.ConsumeIntegralInRange<int>(0, 3)]);
            }
            patched.Patch(s, e, with);
            model.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s), with);
        }
        std::string utf8;
        for (const char32_t c : model) tamsor::text::AppendUtf8(utf8, c);
        FUZZ_CHECK(patched == NewText(utf8));
    }
    return 0;
}
