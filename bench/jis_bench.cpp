// Decoding and encoding 32 MiB of EUC-JP beside glibc's iconv doing the same in the same
// program (bench/report.py sets them side by side; the goal is not slower than iconv).
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>

#include "document/jis.h"
#include "document/jis_tables.h"

namespace {

constexpr std::size_t kSize = 32u << 20;

// About 32 MiB of EUC-JP: Japanese sentences (kana, kanji of both levels) and ASCII lines.
const std::string& EucBytes() {
    static const std::string bytes = [] {
        std::string line;
        std::size_t lineStart = 0;
        // Every 7th character of JIS X 0208 proper, an ASCII word now and then, lines of about
        // 120 bytes.
        for (int k = 0; k < 84 * 94; k += 7) {
            const int row = k / 94 + 1;
            if (tamsor::document::jis_tables::kJis0208[k] == 0 || row == 13) continue;
            line.push_back(static_cast<char>(0xA0 + row));
            line.push_back(static_cast<char>(0xA1 + k % 94));
            if (k % 10 == 0) line += " word ";
            if (line.size() - lineStart > 120) {
                line += "\r\n";
                lineStart = line.size();
            }
        }
        std::string out;
        out.reserve(kSize);
        while (out.size() + line.size() <= kSize) out += line;
        return out;
    }();
    return bytes;
}

const std::string& Utf8Text() {
    static const std::string text = tamsor::document::DecodeEucJp(EucBytes()).text;
    return text;
}

std::string Iconv(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    std::string out(in.size() * 2 + 16, '\0');
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

void DecodeEucJp(benchmark::State& state) {
    const std::string& in = EucBytes();
    for (auto _ : state) benchmark::DoNotOptimize(tamsor::document::DecodeEucJp(in));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void IconvDecodeEucJp(benchmark::State& state) {
    const std::string& in = EucBytes();
    for (auto _ : state) benchmark::DoNotOptimize(Iconv("UTF-8", "EUC-JP", in));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void EncodeEucJp(benchmark::State& state) {
    const std::string& in = Utf8Text();
    for (auto _ : state) benchmark::DoNotOptimize(tamsor::document::EncodeEucJp(in));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void IconvEncodeEucJp(benchmark::State& state) {
    const std::string& in = Utf8Text();
    for (auto _ : state) benchmark::DoNotOptimize(Iconv("EUC-JP", "UTF-8", in));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

}  // namespace

BENCHMARK(DecodeEucJp)->Unit(benchmark::kMillisecond);
BENCHMARK(IconvDecodeEucJp)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeEucJp)->Unit(benchmark::kMillisecond);
BENCHMARK(IconvEncodeEucJp)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
