// Fuzzes the XML reader and printer: anything it formats must be XML it reads again.
#include <string>

#include "fuzz_check.h"
#include "structured/xml.h"

using namespace tamsor::structured;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t kMax = 1 << 20;
    const auto formatted = FormatXML(text, kMax);
    if (!formatted) return 0;
    const auto again = FormatXML(formatted.value(), 4 * kMax);
    if (!again) std::fprintf(stderr, "%s\n", again.error().message().c_str());
    FUZZ_CHECK(again);
    return 0;
}
