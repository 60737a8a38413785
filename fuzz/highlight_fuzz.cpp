// Fuzzes the token pass: for the text as the editor would scan it, the hand-written matchers
// paint exactly what the regular-expression pass over the six patterns paints, in every token
// set. The first byte picks the set, the rest is the text.
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "highlight/highlight.h"
#include "highlight/regex_tokens.h"

using namespace tamsor::highlight;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kLanguages[] = {"C / C++", "HTML", "Markdown"};
    const char* language = kLanguages[data[0] % 3];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    // As the window does it: the control's units (breaks as CR), then the scan text.
    const std::string scan = ScanText(RichTextUnits(bytes));
    const auto expected = RegexTokenPaints(language, scan);
    const std::vector<Paint> got = TokenPaints(language, scan);
    if (expected) FUZZ_CHECK(got == *expected);
    // Paints lie in the text, in order within each token.
    const auto units = static_cast<std::int32_t>(RichTextUnits(bytes).size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        FUZZ_CHECK(0 <= got[i].span.Start && got[i].span.Start < got[i].span.End &&
                   got[i].span.End <= units);
        if (i > 0 && got[i - 1].role == got[i].role) {
            FUZZ_CHECK(got[i - 1].span.End <= got[i].span.Start);
        }
    }
    return 0;
}
