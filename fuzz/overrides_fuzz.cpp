// Fuzzes the key-binding overrides file: its JSON reader, its writer, and building the binding
// map from what was read (what Load does with the file's bytes).
#include <string>

#include "fuzz_check.h"
#include "keybind/map.h"
#include "keybind/overrides_file.h"

using namespace tamsor::keybind;

namespace {

Overrides withoutEmptyScopes(const Overrides& o) {
    Overrides out;
    for (const auto& [scope, ids] : o) {
        if (!ids.empty()) out[scope] = ids;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = ParseOverrides(bytes);
    if (!parsed) return 0;
    const std::string formatted = FormatOverrides(parsed.value());
    const auto again = ParseOverrides(formatted);
    FUZZ_CHECK(again && again.value() == withoutEmptyScopes(parsed.value()));
    FUZZ_CHECK(FormatOverrides(again.value()) == formatted);

    static const auto commands = ApplicationCommands();
    const auto map = Map::New(commands, parsed.value());
    if (!map) return 0;
    // The map keeps the overrides in canonical form; saving and loading them gives the same map.
    std::string saved;
    const auto writer = [&saved](const std::string&, const std::string& b) -> tamsor::Status {
        saved = b;
        return {};
    };
    FUZZ_CHECK(map.value().Save("overrides.json", writer).ok());
    const auto reread = ParseOverrides(saved);
    FUZZ_CHECK(reread);
    const auto rebuilt = Map::New(commands, reread.value());
    FUZZ_CHECK(rebuilt && rebuilt.value().overrides() == map.value().overrides());
    for (const Command& row : *commands) {
        FUZZ_CHECK(rebuilt.value().Active(row) == map.value().Active(row));
    }
    return 0;
}
