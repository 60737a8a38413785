// Fuzzes the settings file reader: what it reads, written and read again, is the same.
#include <string>

#include "fuzz_check.h"
#include "settings/settings.h"

using namespace tamsor::settings;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const Settings s = ParseSettings(content);
    // ParseSettings hands back plain settings with no error path, so arbitrary bytes, even none,
    // must still give sizes inside these limits, both ends included.
    FUZZ_CHECK(s.fontSize >= 7 && s.fontSize <= 32);
    FUZZ_CHECK(s.tabFontSize >= 9 && s.tabFontSize <= 16);
    FUZZ_CHECK(s.footerFontSize >= 9 && s.footerFontSize <= 16);
    FUZZ_CHECK(s.lineHeight >= 100 && s.lineHeight <= 200);
    FUZZ_CHECK(s.zoom >= 50 && s.zoom <= 300);
    FUZZ_CHECK(s.fontQuality >= 3 && s.fontQuality <= 5);
    const std::string formatted = FormatSettings(s);
    const Settings again = ParseSettings(formatted);
    // Printed before the check that fails on the same condition; if both names look equal, the
    // difference lies in another setting.
    if (!(again == s)) {
        std::fprintf(stderr, "font '%s' -> '%s'\n", s.fontFace.c_str(), again.fontFace.c_str());
    }
    FUZZ_CHECK(again == s);
    FUZZ_CHECK(FormatSettings(again) == formatted);
    return 0;
}
