// Fuzzes the session file reader: any bytes read without a crash; what it reads, written and read
// again, is the same session with nothing dropped; the active tab lies among the tabs and the
// recent list keeps its bound.
#include <string>

#include "app/session.h"
#include "fuzz_check.h"

using namespace tamsor::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    // A stand-in for the document layer's names: a few known ones.
    const KnownEncoding known = [](std::string_view name) {
        return name == "UTF-8" || name == "Shift_JIS" || name == "EUC-JP" || name == "UTF-16LE";
    };
    const auto read = ParseSession(content, known);
    if (!read.ok()) {
        FUZZ_CHECK(!read.error().message().empty());
        return 0;
    }
    const Session& s = read.value().session;
    FUZZ_CHECK(read.value().dropped >= 0);
    FUZZ_CHECK(s.recent.size() <= kMaxRecentFiles);
    FUZZ_CHECK(s.active >= 0 &&
               (s.tabs.empty() ? s.active == 0 : s.active < static_cast<int>(s.tabs.size())));
    for (const SessionTab& t : s.tabs) {
        FUZZ_CHECK(!t.path.empty());
        FUZZ_CHECK(t.encoding.empty() || known(t.encoding));
    }
    const std::string formatted = FormatSession(s);
    const auto again = ParseSession(formatted, known);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value().dropped == 0);
    FUZZ_CHECK(again.value().session == s);
    FUZZ_CHECK(FormatSession(again.value().session) == formatted);
    return 0;
}
