// Fuzzes the find bar's logic on random texts, search texts and selections: every match lies
// inside the text on the right side of where the search began and equals the search text after
// lower-casing; finding selects such a match or reports that none exists anywhere; replacing
// every occurrence gives what a plain left-to-right scan gives and one undo brings the text
// back; replacing the selection changes only the selection.
#include <fuzzer/FuzzedDataProvider.h>

#include "find/find.h"
#include "fuzz_check.h"
#include "port/memory_port.h"
#include "replay_input.h"
#include "text/unicode.h"

using namespace tamsor;

namespace {

std::u32string folded(std::u16string_view units) {
    std::u32string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (fuzz::HighSurrogate(units[i]) && i + 1 < units.size() &&
            fuzz::LowSurrogate(units[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(text::ToLower(c));
    }
    return out;
}

bool isMatch(std::u16string_view text, const find::Match& m, std::u16string_view needle) {
    if (m.start < 0 || m.start > m.end || m.end > static_cast<port::Pos16>(text.size())) {
        return false;
    }
    return folded(text.substr(static_cast<std::size_t>(m.start),
                              static_cast<std::size_t>(m.end - m.start))) == folded(needle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string rawNeedle = in.ConsumeRandomLengthString(16);
    const std::u16string searchText = text::Utf8ToUtf16(rawNeedle);
    const std::u16string replacement = text::Utf8ToUtf16(in.ConsumeRandomLengthString(16));
    const std::u16string haystack = fuzz::ControlText(in.ConsumeRandomLengthString(1024));
    const port::Selection sel = fuzz::ConsumeSelection(in, haystack);
    const bool backward = in.ConsumeBool();
    const auto n = static_cast<port::Pos16>(haystack.size());

    const std::u16string needle = find::Needle(searchText);
    FUZZ_CHECK(needle.find(u'\n') == std::u16string::npos);
    FUZZ_CHECK(needle.size() <= searchText.size());

    // Search from the selection and from both ends.
    const auto anywhere = find::Search(haystack, needle, 0, false);
    for (const port::Pos16 from : {port::Pos16{0}, sel.caret, sel.anchor, n}) {
        for (const bool back : {false, true}) {
            const auto m = find::Search(haystack, needle, from, back);
            if (!m) continue;
            FUZZ_CHECK(!needle.empty());
            FUZZ_CHECK(isMatch(haystack, *m, needle));
            FUZZ_CHECK(back ? m->end <= from : m->start >= from);
            FUZZ_CHECK(anywhere.has_value());
        }
    }

    // Finding from the selection.
    {
        port::MemoryPort p(haystack);
        p.Select(sel.anchor, sel.caret);
        const find::FindResult r = find::FindNext(p, searchText, backward);
        FUZZ_CHECK(p.units() == haystack);
        FUZZ_CHECK((r == find::FindResult::EmptyNeedle) == needle.empty());
        FUZZ_CHECK((r == find::FindResult::Found) == (!needle.empty() && anywhere.has_value()));
        if (r == find::FindResult::Found) {
            const port::Selection got = p.GetSelection();
            FUZZ_CHECK(isMatch(haystack, {got.start(), got.end()}, needle));
        }
    }

    // Replacing every occurrence, exact letter case, against a plain scan.
    {
        port::MemoryPort p(haystack);
        p.Select(sel.anchor, sel.caret);
        const std::u16string with = find::Needle(replacement);
        std::u16string want;
        int wantCount = 0;
        for (std::size_t i = 0; i < haystack.size();) {
            if (!needle.empty() && std::u16string_view(haystack).substr(i).starts_with(needle)) {
                want += with;
                i += needle.size();
                ++wantCount;
            } else {
                want.push_back(haystack[i++]);
            }
        }
        const int count = find::ReplaceAll(p, searchText, replacement);
        FUZZ_CHECK(count == wantCount);
        FUZZ_CHECK(p.units() == (count > 0 ? want : haystack));
        if (count > 0) {
            FUZZ_CHECK(p.Undo());
            FUZZ_CHECK(p.units() == haystack);
        }
    }

    // Replacing the selection: the text outside it stays.
    {
        port::MemoryPort p(haystack);
        p.Select(sel.anchor, sel.caret);
        const find::FindResult r = find::ReplaceSelection(p, searchText, replacement);
        FUZZ_CHECK((r == find::FindResult::EmptyNeedle) == needle.empty());
        const std::u16string& now = p.units();
        const auto s = static_cast<std::size_t>(sel.start());
        const auto e = static_cast<std::size_t>(sel.end());
        FUZZ_CHECK(now.substr(0, s) == haystack.substr(0, s));
        FUZZ_CHECK(now.size() >= haystack.size() - e &&
                   now.substr(now.size() - (haystack.size() - e)) == haystack.substr(e));
        if (now != haystack) {
            FUZZ_CHECK(isMatch(haystack, {sel.start(), sel.end()}, needle));
            FUZZ_CHECK(now.substr(s, now.size() - (haystack.size() - e) - s) ==
                       find::Needle(replacement));
        }
    }
    return 0;
}
