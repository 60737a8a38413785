// Fuzzes the document codec: UTF-16 decoding, line-break detection and Encode's round trips.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "document/document.h"
#include "fuzz_check.h"
#include "text/utf.h"

using namespace tamsor::document;

namespace {

// Every CR LF, lone CR and lone LF as `newline`: the reference for Encode's conversion.
std::string withNewlines(const std::string& text, const std::string& newline) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += newline;
        } else if (text[i] == '\n') {
            out += newline;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int encoding = in.ConsumeIntegralInRange<int>(0, 3);
    static const char* const kNewlines[] = {"", "\n", "\r\n", "\r"};
    const std::string newline = kNewlines[in.ConsumeIntegralInRange<int>(0, 3)];
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    for (const bool big : {false, true}) {
        const std::string decoded = decodeUTF16(bytes, big);
        // Valid text apart from lone surrogates in their three-byte form, which go back to the
        // very units they came from.
        FUZZ_CHECK(tamsor::text::Utf16ToWtf8(tamsor::text::Wtf8ToUtf16(decoded)) == decoded);
        FUZZ_CHECK(decoded.size() <= bytes.size() / 2 * 3);
    }

    const std::string detected = DetectNewline(bytes);
    const bool hasCRLF = bytes.find("\r\n") != std::string::npos;
    const bool hasCR = bytes.find('\r') != std::string::npos;
    FUZZ_CHECK(detected == (hasCRLF ? "\r\n" : hasCR ? "\r" : "\n"));

    Document doc;
    doc.Text = bytes;
    doc.Encoding = static_cast<Encoding>(encoding);
    doc.Newline = newline;
    const auto encoded = doc.Encode(nullptr);
    const bool utf8Target = doc.Encoding == Encoding::UTF8 || doc.Encoding == Encoding::UTF8BOM;
    if (utf8Target && tamsor::text::FindSurrogate(bytes) != std::string::npos) {
        // A lone surrogate has no UTF-8 form: refused, never replaced.
        FUZZ_CHECK(!encoded);
        return 0;
    }
    FUZZ_CHECK(encoded);
    const std::string& out = encoded.value();
    const std::string want = newline.empty() ? bytes : withNewlines(bytes, newline);
    switch (doc.Encoding) {
        case Encoding::UTF8:
            FUZZ_CHECK(out == want);
            break;
        case Encoding::UTF8BOM:
            FUZZ_CHECK(out == "\xEF\xBB\xBF" + want);
            break;
        case Encoding::UTF16LE:
        case Encoding::UTF16BE: {
            const bool big = doc.Encoding == Encoding::UTF16BE;
            FUZZ_CHECK(out.size() >= 2 && out.size() % 2 == 0);
            FUZZ_CHECK(out.substr(0, 2) == (big ? "\xFE\xFF" : "\xFF\xFE"));
            const std::string back = decodeUTF16(std::string_view(out).substr(2), big);
            // Valid text and lone surrogates survive; other invalid bytes were written as U+FFFD.
            FUZZ_CHECK(back == tamsor::text::Utf16ToWtf8(tamsor::text::Wtf8ToUtf16(want)));
            break;
        }
        default:
            break;
    }
    return 0;
}
