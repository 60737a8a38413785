// Fuzzes the lenient CSV/TSV reader, and the writer on what it read: writing the rows and
// reading them again gives the same rows.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>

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

bool holds(const Rows& rows, std::string_view what) {
    for (const auto& row : rows) {
        for (const auto& field : row) {
            if (field.find(what) != std::string::npos) return true;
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

    // A field can hold CR LF (read from CR, CR LF inside quotes), which the LF writer writes
    // as it is and the reader takes for one line end. Text whose line ends are LF has no CR.
    if (!holds(rows.value(), "\r\n")) {
        const auto viaLF = ParseDelimited(WriteDelimited(rows.value(), tsv, "\n"), tsv);
        FUZZ_CHECK(viaLF && viaLF.value() == want);
    }
    // With CR LF line ends the writer drops every CR inside a field.
    if (!holds(rows.value(), "\r")) {
        const auto viaCRLF = ParseDelimited(WriteDelimited(rows.value(), tsv, "\r\n"), tsv);
        FUZZ_CHECK(viaCRLF && viaCRLF.value() == want);
    }
    return 0;
}
