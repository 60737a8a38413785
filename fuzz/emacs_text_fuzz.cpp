// Fuzzes the Emacs text model: moves and searches stay within 0 … Length() and never land
// between the halves of a surrogate pair.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "emacs/text.h"
#include "fuzz_check.h"
#include "text/utf.h"

using namespace tamsor::emacs;

// Splits one input into a needle, bytes for the moves and the text, then checks each move on the
// same unchanged Text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::u32string needle;
    for (int k = in.ConsumeIntegralInRange<int>(0, 4); k > 0; --k) {
        // The range includes surrogate values, and with k at 0 the needle stays empty, so Search
        // meets both.
        needle.push_back(in.ConsumeIntegralInRange<char32_t>(0, 0x10FFFF));
    }
    const std::size_t steps = in.ConsumeIntegralInRange<std::size_t>(0, 16);
    // Set aside before the text, which takes the rest. A step needs 4 bytes while n is at most 251
    // (one each for p, lines, goal and flag), so 16 steps reserve 96 bytes, enough for 24 rounds.
    const std::string ops = in.ConsumeBytesAsString(steps * 6);
    // Arbitrary units, so lone surrogates occur.
    std::u16string units;
    while (in.remaining_bytes() >= 2) units.push_back(in.ConsumeIntegral<char16_t>());
    const Text t(units);
    const Pos16 n = t.Length();

    // A valid position: inside the text and not after a high surrogate that a low one follows.
    auto valid = [&](Pos16 p) {
        if (p < 0 || p > n) return false;
        // Returning at both ends keeps the two reads below in range. For D83D DE00, 0 and 2 pass
        // and 1 fails.
        if (p == 0 || p == n) return true;
        const char16_t before = units[static_cast<std::size_t>(p - 1)];
        const char16_t at = units[static_cast<std::size_t>(p)];
        return !(before >= 0xD800 && before <= 0xDBFF && at >= 0xDC00 && at <= 0xDFFF);
    };

    // The provider only points into ops, which must outlive it.
    FuzzedDataProvider opsIn(reinterpret_cast<const std::uint8_t*>(ops.data()), ops.size());
    Pos16 pos = 0;
    while (opsIn.remaining_bytes() > 0) {
        // Reaches past both ends to exercise Clamp and Search.
        const Pos16 p = opsIn.ConsumeIntegralInRange<Pos16>(-2, n + 2);
        const std::int64_t lines = opsIn.ConsumeIntegralInRange<std::int64_t>(-50, 50);
        const std::int64_t goal = opsIn.ConsumeIntegralInRange<std::int64_t>(0, 100);
        const bool flag = opsIn.ConsumeBool();

        const Pos16 c = t.Clamp(p);
        FUZZ_CHECK(valid(c));
        FUZZ_CHECK(valid(t.Next(c)) && (c == n || t.Next(c) > c));
        FUZZ_CHECK(valid(t.Prev(c)) && (c == 0 || t.Prev(c) < c));
        // At n there is nothing to step over, so Prev may go below c.
        FUZZ_CHECK(t.Prev(t.Next(c)) == c || c == n);
        FUZZ_CHECK(valid(t.LineStart(c)) && t.LineStart(c) <= c);
        FUZZ_CHECK(valid(t.LineEnd(c)) && t.LineEnd(c) >= c);
        FUZZ_CHECK(valid(t.Vertical(c, lines, goal)));
        FUZZ_CHECK(valid(t.Word(c, flag)));
        FUZZ_CHECK(t.Column(c) >= 0);
        // Must hold even where the slice contains lone surrogates.
        FUZZ_CHECK(tamsor::text::IsValidUtf8(t.Slice(std::min(c, pos), std::max(c, pos))));
        const Match m = t.Search(needle, p, flag);
        if (m.found) {
            FUZZ_CHECK(valid(m.start) && valid(m.end) && m.start <= m.end);
            if (flag) {
                // With p at -2 only an empty match at 0 passes.
                FUZZ_CHECK(m.end <= std::max(p, 0));
            } else {
                // With p at n + 2 an empty match at n still passes.
                FUZZ_CHECK(m.start >= std::min(p, n));
            }
        }
        pos = c;
    }
    return 0;
}
