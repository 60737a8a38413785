// Fuzzes EUC-JP and ISO-2022-JP: bytes that read without error write back as the same bytes
// (ISO-2022-JP: bytes in the form its encoder writes), every text either encoding writes reads
// back as itself, and a character either encoder refuses is one it says it lacks.
#include <string>

#include "document/jis.h"
#include "fuzz_check.h"
#include "text/utf.h"

using namespace tamsor::document;

namespace {

void CheckText(const std::string& text) {
    if (const auto euc = EncodeEucJp(text); euc.ok()) {
        const JisText back = DecodeEucJp(euc.value());
        FUZZ_CHECK(back.errors == 0 && back.text == text);
    }
    if (const auto jis = EncodeIso2022Jp(text); jis.ok()) {
        const JisText back = DecodeIso2022Jp(jis.value());
        FUZZ_CHECK(back.errors == 0 && back.canonical && back.text == text);
    }
    bool eucHas = tamsor::text::IsValidUtf8(text), jisHas = eucHas;
    for (std::size_t i = 0; eucHas && i < text.size();) {
        const tamsor::text::Decoded d = tamsor::text::DecodeUtf8(text, i);
        eucHas = eucHas && EucJpHas(d.cp);
        jisHas = jisHas && Iso2022JpHas(d.cp);
        i += d.len;
    }
    if (eucHas) FUZZ_CHECK(EncodeEucJp(text).ok());
    if (tamsor::text::IsValidUtf8(text))
        FUZZ_CHECK(EncodeIso2022Jp(text).ok() == (eucHas && jisHas));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const JisText euc = DecodeEucJp(bytes);
    FUZZ_CHECK(tamsor::text::IsValidUtf8(euc.text));
    // The character lengths that saving relies on cut the bytes as the decoder does: one
    // character each.
    std::size_t steps = 0, chars = 0;
    for (std::size_t i = 0; i < bytes.size(); i += EucJpCharLength(bytes, i)) ++steps;
    for (const char c : euc.text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    FUZZ_CHECK(steps == chars);
    if (euc.errors == 0) {
        const auto back = EncodeEucJp(euc.text);
        FUZZ_CHECK(back.ok() && back.value() == bytes);
    }

    const JisText jis = DecodeIso2022Jp(bytes);
    FUZZ_CHECK(tamsor::text::IsValidUtf8(jis.text));
    if (jis.errors == 0 && jis.canonical) {
        const auto back = EncodeIso2022Jp(jis.text);
        FUZZ_CHECK(back.ok() && back.value() == bytes);
    }

    CheckText(euc.text);
    CheckText(jis.text);
    CheckText(bytes);
    return 0;
}
