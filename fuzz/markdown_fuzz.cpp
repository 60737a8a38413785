// Fuzzes the Markdown visual conversion: the unedited visual text merges back to the source.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "structured/markdown.h"

using namespace tamsor::structured;

namespace {

std::vector<std::string_view> splitAtLF(std::string_view s) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t lf = s.find('\n'); lf != std::string_view::npos; lf = s.find('\n', start)) {
        lines.push_back(s.substr(start, lf - start));
        start = lf + 1;
    }
    lines.push_back(s.substr(start));
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    const VisualMarkdown v = MarkdownToVisual(source);
    // The properties hold for LF line ends; a CR LF source comes back with LF.
    if (source.find("\r\n") != std::string::npos) {
        (void)MergeVisualMarkdown(source, v.Text, v.Text, v.Prefixes);
        return 0;
    }
    const auto sourceLines = splitAtLF(source);
    FUZZ_CHECK(v.Prefixes.size() == sourceLines.size());
    FUZZ_CHECK(splitAtLF(v.Text).size() == sourceLines.size());
    for (std::size_t i = 0; i < sourceLines.size(); ++i) {
        FUZZ_CHECK(sourceLines[i].substr(0, v.Prefixes[i].size()) == v.Prefixes[i]);
    }
    FUZZ_CHECK(MergeVisualMarkdown(source, v.Text, v.Text, v.Prefixes) == source);
    return 0;
}
