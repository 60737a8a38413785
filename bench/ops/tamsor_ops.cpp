// Runs one core operation on a file and reports how long it took, so that bench/compare.py can
// set the editor's own code beside reference tools on exactly the same input.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/delimited.h"
#include "document/document.h"
#include "highlight/highlight.h"
#include "platform/platform.h"
#include "structured/json.h"
#include "structured/xml.h"
#include "text/utf.h"
#include "vim/text.h"

using namespace tamsor;

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: tamsor-ops OP FILE\n"
        "  OP: open-save | utf16-to-utf8 | format-json | format-xml | parse-csv | vim-text\n"
        "      | colour-code | colour-markup | colour-markdown\n"
        "prints the seconds the operation took (reading the file excluded; for colour-*, the\n"
        "best of 20 passes)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    const std::string op = argv[1];
    const std::string path = argv[2];
    auto bytes = platform::ReadFile(path);
    if (!bytes) {
        std::fprintf(stderr, "%s\n", bytes.error().message().c_str());
        return 1;
    }
    const std::string& in = bytes.value();
    std::size_t sink = 0;
    if (op.rfind("colour-", 0) == 0) {
        // One colouring pass as the window runs it: control units to scan text, then every
        // token of the set. Short enough that the best of several passes is the figure.
        const std::string language = op == "colour-markup"     ? "HTML"
                                     : op == "colour-markdown" ? "Markdown"
                                     : op == "colour-code"     ? "C / C++"
                                                               : "";
        if (language.empty()) return usage();
        const std::u16string units = text::Wtf8ToUtf16(in);
        double bestSeconds = 1e9;
        for (int i = 0; i < 20; ++i) {
            const auto start = std::chrono::steady_clock::now();
            sink = highlight::TokenPaints(language, highlight::ScanText(units)).size();
            bestSeconds = std::min(
                bestSeconds,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::printf("%.6f %zu\n", bestSeconds, sink);
        return 0;
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (op == "open-save") {
        auto doc = document::Open(path, platform::decodeSJIS);
        if (!doc) return std::fprintf(stderr, "%s\n", doc.error().message().c_str()), 1;
        const std::string out = path + ".out";
        if (auto saved = doc.value().Save(out, platform::encodeSJIS); !saved) {
            return std::fprintf(stderr, "%s\n", saved.error().message().c_str()), 1;
        }
        sink = doc.value().Text.size();
    } else if (op == "utf16-to-utf8") {
        sink = document::decodeUTF16(std::string_view(in).substr(2), false).size();
    } else if (op == "format-json") {
        auto r = structured::FormatJSON(in, "  ");
        if (!r) return std::fprintf(stderr, "%s\n", r.error().message().c_str()), 1;
        sink = r.value().size();
    } else if (op == "format-xml") {
        auto r = structured::FormatXML(in);
        if (!r) return std::fprintf(stderr, "%s\n", r.error().message().c_str()), 1;
        sink = r.value().size();
    } else if (op == "parse-csv") {
        auto r = document::ParseDelimited(in, false);
        if (!r) return std::fprintf(stderr, "%s\n", r.error().message().c_str()), 1;
        sink = r.value().size();
    } else if (op == "vim-text") {
        sink = vim::NewText(in).LineCount();
    } else {
        return usage();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.6f %zu\n", seconds, sink);
    return 0;
}
