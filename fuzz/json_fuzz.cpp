// Fuzzes the JSON reader through FormatJSON, CompactJSON and the JSONL record operations.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>

#include "fuzz_check.h"
#include "structured/json.h"

using namespace tamsor::structured;

namespace {

// A small bound keeps deeply nested inputs from spending the run on indentation.
constexpr std::size_t kMax = 1 << 20;

void checkDocument(const std::string& text, const std::string& indent) {
    const auto formatted = FormatJSON(text, indent, kMax);
    const auto compact = CompactJSON(text);
    if (!compact) {
        FUZZ_CHECK(!formatted);
        return;
    }
    FUZZ_CHECK(compact.value().size() <= text.size());
    if (!formatted) return;  // only the size bound refuses a valid document
    // The formatted text holds the same tokens and formats to itself.
    const auto again = CompactJSON(formatted.value());
    FUZZ_CHECK(again && again.value() == compact.value());
    const auto twice = FormatJSON(formatted.value(), indent, kMax);
    FUZZ_CHECK(twice && twice.value() == formatted.value());
    const auto fromCompact = FormatJSON(compact.value(), indent, kMax);
    FUZZ_CHECK(fromCompact);
    FUZZ_CHECK(formatted.value().compare(0, fromCompact.value().size(), fromCompact.value()) == 0);
}

void checkJSONL(const std::string& text, long long index) {
    const JSONLRecord record = FormatJSONLRecord(text, index);
    const auto lines = static_cast<long long>(std::count(text.begin(), text.end(), '\n')) + 1;
    FUZZ_CHECK(record.Index >= 0 && record.Index < lines);
    const auto replaced =
        ReplaceJSONLRecord(text, record.Index, record.Text ? record.Text.value() : text);
    if (!record.Text) return;
    // The callers hand LF text; with it both operations count the same lines.
    if (text.find('\r') != std::string::npos) return;
    FUZZ_CHECK(replaced);
    const auto newLines =
        static_cast<long long>(std::count(replaced.value().begin(), replaced.value().end(), '\n')) +
        1;
    FUZZ_CHECK(newLines == lines);
    const JSONLRecord back = FormatJSONLRecord(replaced.value(), record.Index);
    FUZZ_CHECK(back.Index == record.Index);
    FUZZ_CHECK(back.Text && back.Text.value() == record.Text.value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    static const char* const kIndents[] = {"", "  ", "\t", "    "};
    const std::string indent = kIndents[in.ConsumeIntegralInRange<int>(0, 3)];
    const long long index = in.ConsumeIntegralInRange<long long>(-2, 64);
    const std::string text = in.ConsumeRemainingBytesAsString();
    checkDocument(text, indent);
    checkJSONL(text, index);
    return 0;
}
