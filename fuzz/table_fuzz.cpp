// Fuzzes the table model: cells committed into a text read leniently. After every commit the
// text reads as the model's rows with the model's record starts, and only the bytes the commit
// names have changed.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "document/delimited.h"
#include "fuzz_check.h"
#include "table/table.h"

using namespace tamsor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool tsv = in.ConsumeBool();
    const bool crlf = in.ConsumeBool();
    const int commits = in.ConsumeIntegralInRange(1, 4);
    std::string values[4];
    std::size_t cells[4][2];
    for (int k = 0; k < commits; ++k) {
        cells[k][0] = in.ConsumeIntegralInRange<std::size_t>(0, 8);
        cells[k][1] = in.ConsumeIntegralInRange<std::size_t>(0, 8);
        values[k] = in.ConsumeRandomLengthString(32);
    }
    std::string text = in.ConsumeRemainingBytesAsString();
    auto read = table::Read(text, tsv);
    if (!read) return 0;
    table::Parsed model = std::move(read).value();
    table::Sheet sheet{text, model.rows, model.layout, tsv, crlf ? "\r\n" : "\n"};
    for (int k = 0; k < commits; ++k) {
        const std::string before = text;
        const table::CellCommit done = sheet.Commit(cells[k][0], cells[k][1], values[k]);
        if (!done.changed) {
            FUZZ_CHECK(text == before);
            continue;
        }
        FUZZ_CHECK(text.compare(0, done.begin, before, 0, done.begin) == 0);
        FUZZ_CHECK(text.compare(done.begin + done.inserted, std::string::npos, before,
                                done.begin + done.removed, std::string::npos) == 0);
        const auto again = table::Read(text, tsv);
        FUZZ_CHECK(again && again.value().rows == model.rows);
        FUZZ_CHECK(again.value().layout.starts == model.layout.starts);
    }
    return 0;
}
