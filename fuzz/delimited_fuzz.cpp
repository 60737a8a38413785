// Fuzzes the lenient CSV/TSV reader, and the writer on what it read: writing the rows and
// reading them again gives the same rows.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "document/delimited.h"
#include "fuzz_check.h"

using namespace tamsor::document;

namespace {

// What reading gives back for rows once written: a row with no fields or with one empty
// field is written as a blank line, and blank lines are no records.
Rows withoutBlankRows(const Rows& rows) {
    Rows out;
    for (const auto& row : rows) {
        if (row.empty() || (row.size() == 1 && row[0].empty())) continue;
        out.push_back(row);
    }
    return out;
}

bool holdsCR(const Rows& rows) {
    for (const auto& row : rows) {
        for (const auto& field : row) {
            if (field.find('\r') != std::string::npos) return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool tsv = in.ConsumeBool();
    const std::string text = in.ConsumeRemainingBytesAsString();
    const auto rows = ParseDelimited(text, tsv);
    if (!rows) return 0;
    const Rows want = withoutBlankRows(rows.value());

    const auto viaLF = ParseDelimited(WriteDelimited(rows.value(), tsv, "\n"), tsv);
    FUZZ_CHECK(viaLF && viaLF.value() == want);
    // With CR LF line ends the writer drops every CR inside a field.
    if (!holdsCR(rows.value())) {
        const auto viaCRLF = ParseDelimited(WriteDelimited(rows.value(), tsv, "\r\n"), tsv);
        FUZZ_CHECK(viaCRLF && viaCRLF.value() == want);
    }
    return 0;
}
