// Opening and saving 32 MiB documents and reading a large CSV: all must stay linear in size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "document/delimited.h"
#include "document/document.h"
#include "platform/platform.h"

namespace {

using tamsor::document::Document;
using tamsor::document::kMaxFileSize;

// Mixed Japanese and ASCII lines of about 80 bytes, up to `size` bytes of UTF-8.
std::string SampleText(std::size_t size, const char* newline) {
    const std::string line =
        "The quick brown fox \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87 "
        "jumps over 0123456789 \xF0\x9F\x98\x80 lazy dogs";
    std::string text;
    text.reserve(size + 128);
    while (text.size() + line.size() + 2 <= size) {
        text += line;
        text += newline;
    }
    text.resize(size, 'x');
    return text;
}

class TempFolder {
public:
    TempFolder() : path_(std::filesystem::temp_directory_path() / "tamsor-bench") {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string File(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Opens a 32 MiB file of the given encoding, then saves it back (temporary file, replace).
void OpenSave(benchmark::State& state, tamsor::document::Encoding encoding) {
    TempFolder folder;
    const std::string path = folder.File("big.txt");
    Document seed;
    seed.Text = SampleText(
        encoding == tamsor::document::Encoding::UTF8 ? kMaxFileSize : kMaxFileSize / 2 - 16,
        "\r\n");
    seed.Encoding = encoding;
    seed.Newline = "\r\n";
    if (!seed.Save(path, nullptr)) {
        state.SkipWithError("cannot write the sample file");
        return;
    }
    for (auto _ : state) {
        auto doc = tamsor::document::Open(path, nullptr);
        if (!doc) {
            state.SkipWithError(doc.error().message().c_str());
            return;
        }
        doc.value().Dirty = true;
        if (auto s = doc.value().Save(path, nullptr); !s) {
            state.SkipWithError(s.error().message().c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_OpenSave32MiB_UTF8(benchmark::State& state) {
    OpenSave(state, tamsor::document::Encoding::UTF8);
}
void BM_OpenSave32MiB_UTF16LE(benchmark::State& state) {
    OpenSave(state, tamsor::document::Encoding::UTF16LE);
}

// Encoding alone (newline conversion and UTF-16), without the disk.
void BM_Encode32MiB(benchmark::State& state) {
    Document doc;
    doc.Text = SampleText(kMaxFileSize, "\n");
    doc.Newline = "\r\n";
    doc.Encoding = static_cast<tamsor::document::Encoding>(state.range(0));
    for (auto _ : state) {
        auto bytes = doc.Encode(nullptr);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(doc.Text.size()));
}

// Shift-JIS both ways on about 8 MiB of Japanese text.
void BM_ShiftJis8MiB(benchmark::State& state) {
    std::string text;
    const std::string line =
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87 "
        "ascii \xEF\xBD\xB1\xEF\xBD\xB2\r\n";
    while (text.size() < (8u << 20)) text += line;
    for (auto _ : state) {
        auto bytes = tamsor::platform::encodeSJIS(text);
        auto back = tamsor::platform::decodeSJIS(bytes.value());
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

// A CSV of `rows` records with quoted fields, line breaks inside quotes and UTF-8.
void BM_ParseDelimited(benchmark::State& state) {
    std::string csv;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        csv += std::to_string(i);
        csv +=
            ",plain field,\"quoted, with comma\",\"two\r\nlines\",\xE6\x97\xA5\xE6\x9C\xAC,\"say "
            "\"\"hi\"\"\"\r\n";
    }
    for (auto _ : state) {
        auto rows = tamsor::document::ParseDelimited(csv, false);
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(csv.size()));
    state.counters["rows"] = static_cast<double>(state.range(0));
}

void BM_WriteDelimited(benchmark::State& state) {
    tamsor::document::Rows rows;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        rows.push_back({std::to_string(i), "plain field", "quoted, with comma", "two\nlines",
                        " leading space", "say \"hi\""});
    }
    std::size_t size = 0;
    for (auto _ : state) {
        std::string text = tamsor::document::WriteDelimited(rows, false, "\r\n");
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}

}  // namespace

BENCHMARK(BM_OpenSave32MiB_UTF8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSave32MiB_UTF16LE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode32MiB)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftJis8MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDelimited)->Arg(25000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDelimited)->Arg(250000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
