// Fuzzes finding with the find bar's options (match case, whole word, regular expressions) and
// the replacement templates, on random patterns, texts and selections. Every match and group
// lies inside the text on code point boundaries, on the right side of where the search began;
// without the regex option a match with match case is the search text itself; the count stays
// within its bound; replacing all either gives up and changes nothing or changes the text in
// one undo step; a template without `$` is the template. A pattern that runs too long gives up
// within the effort bound (libFuzzer's -timeout reports one that does not).
#include <fuzzer/FuzzedDataProvider.h>

#include "find/matcher.h"
#include "fuzz_check.h"
#include "port/memory_port.h"
#include "replay_input.h"

using namespace tamsor;

namespace {

bool inText(std::u16string_view text, const find::Match& m) {
    return m.start >= 0 && m.start <= m.end && fuzz::ValidPosition(text, m.start) &&
           fuzz::ValidPosition(text, m.end);
}

void checkGroups(std::u16string_view text, const find::Groups& g) {
    FUZZ_CHECK(!g.group.empty());
    FUZZ_CHECK(inText(text, g.group[0]));
    for (const find::Match& m : g.group) {
        FUZZ_CHECK((m.start == -1 && m.end == -1) || inText(text, m));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    find::Options options;
    options.matchCase = in.ConsumeBool();
    options.wholeWord = in.ConsumeBool();
    options.regex = in.ConsumeBool();
    const std::u16string pattern = text::Utf8ToUtf16(in.ConsumeRandomLengthString(48));
    const std::u16string replacement = text::Utf8ToUtf16(in.ConsumeRandomLengthString(24));
    const std::u16string haystack = fuzz::ControlText(in.ConsumeRandomLengthString(1024));
    const port::Selection sel = fuzz::ConsumeSelection(in, haystack);
    const bool wellFormed = fuzz::WellFormed(haystack);

    const find::Matcher m(pattern, options);
    FUZZ_CHECK(m.valid() || !m.error().empty() || find::Needle(pattern).empty());
    if (!m.valid()) {
        port::MemoryPort p(haystack);
        FUZZ_CHECK(find::ReplaceAllWith(p, m, replacement).count == 0);
        FUZZ_CHECK(p.units() == haystack);
        FUZZ_CHECK(find::CountMatches(m, haystack, sel).invalid);
        return 0;
    }

    // Searching forward and backward from the caret.
    for (const bool back : {false, true}) {
        find::Groups g;
        const port::Pos16 from = sel.caret;
        const find::Outcome o = back ? m.Last(haystack, from, g) : m.First(haystack, from, g);
        if (o != find::Outcome::Found) continue;
        checkGroups(haystack, g);
        const find::Match whole = g.group[0];
        FUZZ_CHECK(back ? whole.end <= from && whole.start < from : whole.start >= from);
        if (!options.regex && options.matchCase) {
            FUZZ_CHECK(haystack.substr(static_cast<std::size_t>(whole.start),
                                       static_cast<std::size_t>(whole.end - whole.start)) ==
                       find::Needle(pattern));
        }
        // The template: without `$` it is the replacement as the control writes it; with it,
        // every group it names comes from the text.
        const std::u16string expanded =
            find::ExpandTemplate(haystack, g, replacement, options.regex);
        if (replacement.find(u'$') == std::u16string::npos || !options.regex) {
            FUZZ_CHECK(expanded == find::Needle(replacement));
        }
        FUZZ_CHECK(expanded.find(u'\n') == std::u16string::npos);
    }

    // The count within a small bound.
    const int bound = 8;
    const find::Count c = find::CountMatches(m, haystack, sel, bound);
    FUZZ_CHECK(!c.invalid);
    FUZZ_CHECK(c.total >= 0 && c.total <= bound && c.current >= 0 && c.current <= c.total);
    FUZZ_CHECK(!c.capped || c.total == bound);
    FUZZ_CHECK(!find::CountLabel(c, bound).empty());

    // Replacing all: one undo step, or nothing when the pattern gave up.
    port::MemoryPort p(haystack);
    p.Select(sel.anchor, sel.caret);
    const find::ReplaceAllResult r = find::ReplaceAllWith(p, m, replacement);
    if (r.tooComplex || r.count == 0) {
        FUZZ_CHECK(p.units() == haystack);
    } else {
        if (!c.tooComplex && !c.capped) FUZZ_CHECK(r.count == c.total);
        if (wellFormed) FUZZ_CHECK(fuzz::WellFormed(p.units()));
        const port::Selection after = p.GetSelection();
        FUZZ_CHECK(after.anchor >= 0 && after.anchor <= static_cast<port::Pos16>(p.units().size()));
        FUZZ_CHECK(after.caret >= 0 && after.caret <= static_cast<port::Pos16>(p.units().size()));
        if (p.units() != haystack) {
            FUZZ_CHECK(p.Undo());
            FUZZ_CHECK(p.units() == haystack);
        }
    }
    return 0;
}
