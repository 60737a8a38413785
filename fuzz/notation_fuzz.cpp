// Fuzzes the key notation: canonical text parses to itself, and every stroke the shell names
// for a key press is canonical notation.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "keybind/notation.h"
#include "text/utf.h"

using namespace tamsor::keybind;

namespace {

// Parses the text a second time and expects the same text back. The details are printed first
// because FUZZ_CHECK shows only the condition's source, not the strings involved.
void checkCanonical(const std::string& canonical) {
    const auto again = Sequence(canonical);
    if (!again)
        std::fprintf(stderr, "'%s': %s\n", canonical.c_str(), again.error().message().c_str());
    if (again && again.value() != canonical) {
        std::fprintf(stderr, "'%s' reads as '%s'\n", canonical.c_str(), again.value().c_str());
    }
    FUZZ_CHECK(again && again.value() == canonical);
}

// Cuts the sequence at each blank, so a leading or doubled blank yields an empty stroke and fails.
void checkStrokes(std::string_view sequence) {
    int count = 0;
    while (!sequence.empty()) {
        const std::size_t blank = sequence.find(' ');
        std::string_view stroke = sequence.substr(0, blank);
        ++count;
        FUZZ_CHECK(!stroke.empty());
        const Typed typed = Literal(stroke);
        if (typed.types) FUZZ_CHECK(tamsor::text::IsValidUtf8(typed.text) && !typed.text.empty());
        // Taking the modifiers off and putting them back through Stroke gives the stroke.
        bool ctrl = false, alt = false, shift = false;
        std::string_view name = stroke;
        // Each prefix is tried once, in this order: "Ctrl+Alt+F" leaves "F" with ctrl and alt set,
        // while "Alt+Ctrl+F" would leave "Ctrl+F" with only alt set.
        for (auto [prefix, flag] : {std::pair{std::string_view("Ctrl+"), &ctrl},
                                    std::pair{std::string_view("Alt+"), &alt},
                                    std::pair{std::string_view("Shift+"), &shift}}) {
            // The name must be longer than the prefix, so stripping never leaves it empty.
            if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) {
                *flag = true;
                name.remove_prefix(prefix.size());
            }
        }
        // Stroke takes shift before alt, unlike the prefix order above; all three are bools, so a
        // swap would compile.
        FUZZ_CHECK(Stroke(name, ctrl, shift, alt) == stroke);
        // Without this exit, npos + 1 would wrap to 0, nothing would be removed and the loop would
        // never end.
        if (blank == std::string_view::npos) break;
        sequence.remove_prefix(blank + 1);
    }
    FUZZ_CHECK(count <= kMaxStrokes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const unsigned vk = in.ConsumeIntegral<std::uint8_t>();
    const bool ctrl = in.ConsumeBool(), shift = in.ConsumeBool(), alt = in.ConsumeBool();
    const bool rightAlt = in.ConsumeBool();
    std::u16string layout;
    // Up to three arbitrary UTF-16 units, lone surrogates included.
    for (int k = in.ConsumeIntegralInRange<int>(0, 3); k > 0; --k) {
        layout.push_back(in.ConsumeIntegral<char16_t>());
    }
    // Takes all bytes left, so every other draw has to come before it.
    const std::string written = in.ConsumeRemainingBytesAsString();

    const auto canonical = Sequence(written);
    if (canonical) {
        checkCanonical(canonical.value());
        checkStrokes(canonical.value());
    }
    const std::string named = StrokeForKey(vk, ctrl, shift, alt, rightAlt, layout);
    if (!named.empty()) {
        checkCanonical(named);
        checkStrokes(named);
    }
    return 0;
}
