// Cost of the Vim snapshot on a 32 MiB Japanese and ASCII text, against a plain UTF-8 decoding
// pass over the same text, and of vertical motions on it (Emacs's too, for comparison).
// With --warm-heap, freed memory stays in the process and is reused, which separates the cost
// of the work from the cost of the kernel handing out fresh zeroed pages.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "emacs/text.h"
#include "text/utf.h"
#include "vim/text.h"

namespace {

using namespace tamsor;

/// About 32 MiB of rows of varying length: Japanese prose, ASCII code, a few emoji and tabs,
/// mostly LF with some CR LF.
const std::string& MixedText() {
    static const std::string text = [] {
        const char* pieces[] = {
            "これは日本語の文章です。漢字とかな、カタカナを含みます。",
            "int main(void) { return value + 42; }",
            "「引用」と（括弧）、そして全角ＡＢＣ１２３も混ぜる。",
            "\tindented line with ASCII words only",
            "半角ｶﾀｶﾅと絵文字\xF0\x9F\x98\x80を少し。",
            "mixed 日本語 and English words in one row",
        };
        std::string out;
        out.reserve(32u << 20);
        std::uint32_t seed = 1;
        while (out.size() < (32u << 20)) {
            seed = seed * 1103515245u + 12345u;
            const int parts = 1 + static_cast<int>((seed >> 16) % 3);
            for (int i = 0; i < parts; ++i) {
                seed = seed * 1103515245u + 12345u;
                out += pieces[(seed >> 16) % 6];
            }
            out += (seed >> 20) % 8 == 0 ? "\r\n" : "\n";
        }
        return out;
    }();
    return text;
}

void Utf8DecodePass(benchmark::State& state) {
    const std::string& s = MixedText();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        std::size_t i = 0;
        while (i < s.size()) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b < 0x80) {
                sum += b;
                ++i;
            } else {
                const text::Decoded d = text::DecodeUtf8(s, i);
                sum += d.cp;
                i += d.len;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}
BENCHMARK(Utf8DecodePass)->Unit(benchmark::kMillisecond);

// The least any code-point model must do: decode and store every code point.
void Utf8DecodeToCodePoints(benchmark::State& state) {
    const std::string& s = MixedText();
    for (auto _ : state) {
        std::u32string out;
        out.reserve(s.size());
        std::size_t i = 0;
        while (i < s.size()) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b < 0x80) {
                out.push_back(b);
                ++i;
            } else {
                const text::Decoded d = text::DecodeUtf8(s, i);
                out.push_back(d.cp);
                i += d.len;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}
BENCHMARK(Utf8DecodeToCodePoints)->Unit(benchmark::kMillisecond);

void VimNewText(benchmark::State& state) {
    const std::string& s = MixedText();
    for (auto _ : state) {
        const vim::Text t = vim::NewText(s);
        benchmark::DoNotOptimize(t.Size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}
BENCHMARK(VimNewText)->Unit(benchmark::kMillisecond);

// The floor for any snapshot: the same bytes copied into a fresh buffer of exactly their size.
void MemcpyFresh(benchmark::State& state) {
    const std::string& s = MixedText();
    for (auto _ : state) {
        std::unique_ptr<char[]> copy(new char[s.size()]);
        std::memcpy(copy.get(), s.data(), s.size());
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}
BENCHMARK(MemcpyFresh)->Unit(benchmark::kMillisecond);

const vim::Text& VimSnapshot() {
    static const vim::Text t = vim::NewText(MixedText());
    return t;
}

void VimDown(benchmark::State& state) {
    const vim::Text& t = VimSnapshot();
    vim::CpPos p = t.Size() / 2;
    for (auto _ : state) {
        const vim::Landing l = t.Motion(p, "down", 1, false, 20);
        p = l.pos < t.Size() - 1000 ? l.pos : t.Size() / 2;  // keep walking down the middle
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(VimDown);

void VimPageDownAcrossTheText(benchmark::State& state) {
    const vim::Text& t = VimSnapshot();
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.Motion(0, "down", 999999, true, 30));
    }
}
BENCHMARK(VimPageDownAcrossTheText);

const emacs::Text& EmacsSnapshot() {
    static const emacs::Text t = [] {
        std::u16string units = text::Utf8ToUtf16(MixedText());
        std::u16string rich;
        rich.reserve(units.size());
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') continue;
            rich.push_back(units[i] == u'\n' ? u'\r' : units[i]);
        }
        return emacs::Text(std::move(rich));
    }();
    return t;
}

void EmacsVertical(benchmark::State& state) {
    const emacs::Text& t = EmacsSnapshot();
    emacs::Pos16 p = t.Length() / 2;
    for (auto _ : state) {
        const emacs::Pos16 q = t.Vertical(p, 1, 20);
        p = q < t.Length() - 1000 ? q : t.Length() / 2;
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(EmacsVertical);

void EmacsSearchMissingNeedle(benchmark::State& state) {
    const emacs::Text& t = EmacsSnapshot();
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.Search(U"日本語とEnglishの不在", 0, false));
    }
}
BENCHMARK(EmacsSearchMissingNeedle)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--warm-heap") == 0) {
#if defined(__GLIBC__)
            mallopt(M_MMAP_MAX, 0);
            mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
