// Opening and saving 32 MiB documents (also after scattered edits) and reading a large CSV: all
// must stay linear in size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/layout.h"
#include "app/lines.h"
#include "document/delimited.h"
#include "document/document.h"
#include "platform/platform.h"
#include "view/lines.h"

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

// What opening a file into a tab costs in the editor's own code, besides the control's
// streaming: reading and decoding the file, the NUL check, the control's form of the text
// (UTF-16, one CR per break), the scroll bars it is sure to need, and (with wrap on) the
// logical line starts the gutter and footer count by. The argument is the size in MiB.
void BM_OpenForView(benchmark::State& state) {
    TempFolder folder;
    const std::string path = folder.File("view.txt");
    Document seed;
    seed.Text = SampleText(static_cast<std::size_t>(state.range(0)) << 20, "\n");
    seed.Newline = "\n";
    if (!seed.Save(path, nullptr)) {
        state.SkipWithError("cannot write the sample file");
        return;
    }
    for (auto _ : state) {
        auto doc = tamsor::document::Open(path, nullptr);
        if (!doc || tamsor::app::ContainsNul(doc.value().Text)) {
            state.SkipWithError("cannot open the sample file");
            return;
        }
        const std::u16string units = tamsor::app::ControlText(doc.value().Text);
        const auto bars = tamsor::app::CertainScrollBars(units, 1200, 700, 20, false);
        const tamsor::view::LogicalLines lines(units);
        benchmark::DoNotOptimize(bars);
        benchmark::DoNotOptimize(lines.count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(seed.Text.size()));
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

// A 32 MiB document opened from disk and saved after `edits` scattered one-character edits
// (made the way the shell gives the text back: LF breaks), against saving it unedited: the
// save keeps every untouched byte, so it compares the text with the one shown at open.
// Each iteration saves the same edit relative to the file as opened. The argument is the
// number of edits; -1 saves the text exactly as opened (CR LF breaks, no comparison needed).
// With toDisk false only the bytes are made (Encode), without the temporary file.
template <class Make>
void SaveEdited(benchmark::State& state, tamsor::document::Encoding encoding, Make makeFile,
                bool toDisk) {
    TempFolder folder;
    const std::string path = folder.File("edited.txt");
    if (!makeFile(path)) {
        state.SkipWithError("cannot write the sample file");
        return;
    }
    auto opened = tamsor::document::Open(path, tamsor::platform::decodeSJIS);
    if (!opened || opened.value().Encoding != encoding) {
        state.SkipWithError("the sample file did not open as expected");
        return;
    }
    const Document pristine = std::move(opened).value();
    std::string edited;
    for (char c : pristine.Text) {
        if (c != '\r' || state.range(0) < 0) edited += c;
    }
    const std::int64_t edits = state.range(0);
    for (std::int64_t k = 0; k < edits; ++k) {
        // An ASCII letter near an evenly spread position, replaced by another.
        std::size_t at =
            static_cast<std::size_t>(k + 1) * edited.size() / static_cast<std::size_t>(edits + 1);
        while (at < edited.size() && !(edited[at] >= 'a' && edited[at] <= 'z')) ++at;
        if (at < edited.size()) edited[at] = edited[at] == 'q' ? 'Q' : 'q';
    }
    if (!toDisk) {
        Document doc = pristine;
        doc.Text = edited;
        for (auto _ : state) {
            auto bytes = doc.Encode(tamsor::platform::encodeSJIS);
            if (!bytes) {
                state.SkipWithError(bytes.error().message().c_str());
                return;
            }
            benchmark::DoNotOptimize(bytes);
        }
    } else {
        for (auto _ : state) {
            state.PauseTiming();
            Document doc = pristine;
            doc.Text = edited;
            doc.Dirty = true;
            state.ResumeTiming();
            if (auto s = doc.Save(path, tamsor::platform::encodeSJIS); !s) {
                state.SkipWithError(s.error().message().c_str());
                return;
            }
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(pristine.Source.Bytes.size()));
}

// Numbered lines of Japanese and ASCII, about 80 bytes each in Shift-JIS, and a few codes that
// code page 932 would write differently, up to 32 MiB.
bool WriteShiftJisSample(const std::string& path) {
    std::string bytes;
    bytes.reserve(kMaxFileSize);
    for (int n = 0;; ++n) {
        std::string line = std::to_string(n) +
                           " \x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6 \xB1\xB2 the quick brown fox "
                           "jumps over the lazy dog \xED\x40\x87\x90\r\n";
        if (bytes.size() + line.size() > kMaxFileSize) break;
        bytes += line;
    }
    return tamsor::platform::WriteWholeFile(path, bytes).ok();
}

bool WriteUtf8Sample(const std::string& path) {
    std::string text;
    text.reserve(kMaxFileSize);
    for (int n = 0;; ++n) {
        std::string line = std::to_string(n) +
                           " \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E the quick brown fox jumps "
                           "over the lazy dog 0123456789 \xF0\x9F\x98\x80\r\n";
        if (text.size() + line.size() > kMaxFileSize) break;
        text += line;
    }
    return tamsor::platform::WriteWholeFile(path, text).ok();
}

void BM_SaveEdited32MiB_ShiftJIS(benchmark::State& state) {
    SaveEdited(state, tamsor::document::Encoding::ShiftJIS, WriteShiftJisSample, true);
}
void BM_SaveEdited32MiB_UTF8(benchmark::State& state) {
    SaveEdited(state, tamsor::document::Encoding::UTF8, WriteUtf8Sample, true);
}
void BM_EncodeEdited32MiB_ShiftJIS(benchmark::State& state) {
    SaveEdited(state, tamsor::document::Encoding::ShiftJIS, WriteShiftJisSample, false);
}
void BM_EncodeEdited32MiB_UTF8(benchmark::State& state) {
    SaveEdited(state, tamsor::document::Encoding::UTF8, WriteUtf8Sample, false);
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
BENCHMARK(BM_OpenForView)->Arg(5)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode32MiB)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
// -1: the text as opened; 0: unedited, given back with LF breaks; 100: one-character edits
// spread through the file.
BENCHMARK(BM_SaveEdited32MiB_ShiftJIS)->Arg(-1)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEdited32MiB_UTF8)->Arg(-1)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeEdited32MiB_ShiftJIS)->Arg(-1)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeEdited32MiB_UTF8)->Arg(-1)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftJis8MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDelimited)->Arg(25000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDelimited)->Arg(250000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
