// Runs one core operation on a file and reports how long it took, so that bench/compare.py can
// set the editor's own code beside reference tools on exactly the same input.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/delimited.h"
#include "document/document.h"
#include "document/utf16_stream.h"
#include "find/files.h"
#include "find/matcher.h"
#include "highlight/highlight.h"
#include "platform/platform.h"
#include "structured/json.h"
#include "structured/xml.h"
#include "text/utf.h"
#include "vim/text.h"

using namespace tamsor;

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: tamsor-ops OP FILE [REPEAT]\n"
        "  OP: open-save | open | utf16-to-utf8 | format-json | format-xml | parse-csv\n"
        "      | write-csv | vim-text | read-memchr | memcpy\n"
        "      | colour-code | colour-markup | colour-markdown\n"
        "      | find-literal | find-regex | count-word | find-files (FILE is a folder)\n"
        "  or: tamsor-ops json-to-stdout | utf16-to-stdout FILE\n"
        "prints the seconds the operation took (reading the file excluded except for open,\n"
        "open-save and read-memchr), the median of REPEAT runs in this process (default 1);\n"
        "for colour-*, the best of 20 passes; *-to-stdout work as the reference tools do:\n"
        "the file mapped, the formatted or UTF-8 text written to stdout, nothing timed\n");
    return 2;
}

/// The least any open must do: read() the whole file into a buffer of exactly its size and
/// look at every byte once (memchr for line breaks). Returns the line count, or -1.
long long ReadAndCountLines(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return ::close(fd), -1;
    const auto size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<char[]> buffer(new char[size == 0 ? 1 : size]);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer.get() + got, size - got);
        if (n <= 0) return ::close(fd), -1;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    long long lines = 0;
    const char* p = buffer.get();
    const char* end = p + size;
    while (const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        ++lines;
        p = static_cast<const char*>(hit) + 1;
    }
    return lines;
}

/// Writes all of bytes to stdout.
bool WriteOut(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(1, bytes.data(), bytes.size());
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

/// A whole-process operation shaped like `jq .` and iconv: the file is mapped rather than read
/// into fresh memory, and the result goes to stdout in pieces through one reused buffer.
int ToStdout(const std::string& op, const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return std::fprintf(stderr, "cannot open %s\n", path.c_str()), 1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return ::close(fd), 1;
    const auto size = static_cast<std::size_t>(st.st_size);
    void* map =
        size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return std::fprintf(stderr, "cannot map %s\n", path.c_str()), 1;
    const std::string_view in(static_cast<const char*>(map), size);
    Status done;
    if (op == "json-to-stdout") {
        done = structured::FormatJSONTo(in, "  ", WriteOut);
    } else if (in.size() >= 2 && in.substr(0, 2) == "\xFF\xFE") {
        done = document::DecodeUTF16To(in.substr(2), false, WriteOut);
    } else {
        done = Error("not UTF-16 LE with a byte order mark");
    }
    if (!done) return std::fprintf(stderr, "%s\n", done.error().message().c_str()), 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return usage();
    const std::string op = argv[1];
    const std::string path = argv[2];
    if (op == "json-to-stdout" || op == "utf16-to-stdout")
        return argc == 3 ? ToStdout(op, path) : usage();
    const int repeat = argc == 4 ? std::atoi(argv[3]) : 1;
    if (repeat < 1) return usage();
    if (op == "find-files") {
        // Every file under the folder searched for "needle" as the find-in-files command does.
        std::vector<double> times;
        std::size_t hits = 0;
        for (int i = 0; i < repeat; ++i) {
            const std::atomic<bool> cancel{false};
            const auto t0 = std::chrono::steady_clock::now();
            const find::FolderResult r =
                find::SearchFolder({path, "", true}, find::Matcher(u"needle", find::Options{}),
                                   platform::decodeSJIS, cancel, nullptr);
            times.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            hits = r.hits.size();
        }
        std::sort(times.begin(), times.end());
        std::printf("%.6f %zu\n", times[times.size() / 2], hits);
        return 0;
    }
    auto bytes = platform::ReadFile(path);
    if (!bytes) {
        std::fprintf(stderr, "%s\n", bytes.error().message().c_str());
        return 1;
    }
    const std::string& in = bytes.value();
    std::size_t sink = 0;
    if (op.rfind("colour-", 0) == 0) {
        // One colouring pass as the window runs it: control units to scan text, then every
        // token of the set. Short enough that the best of several passes is the figure.
        const std::string language = op == "colour-markup"     ? "HTML"
                                     : op == "colour-markdown" ? "Markdown"
                                     : op == "colour-code"     ? "C / C++"
                                                               : "";
        if (language.empty()) return usage();
        const std::u16string units = text::Wtf8ToUtf16(in);
        double bestSeconds = 1e9;
        for (int i = 0; i < 20; ++i) {
            const auto start = std::chrono::steady_clock::now();
            sink = highlight::TokenPaints(language, highlight::ScanText(units)).size();
            bestSeconds = std::min(
                bestSeconds,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::printf("%.6f %zu\n", bestSeconds, sink);
        return 0;
    }
    // The find bar over the file's text in the control's form (made before the clock starts):
    // a search for a word the text lacks (every character looked at, as `grep -c` does), the
    // same with a regular expression, and counting every "gamma" (letter case ignored).
    std::u16string units;
    if (op == "find-literal" || op == "find-regex" || op == "count-word") {
        units = text::Wtf8ToUtf16(in);
        std::replace(units.begin(), units.end(), u'\n', u'\r');
    }
    // Rows for the writer are built before the clock starts.
    document::Rows rows;
    if (op == "write-csv") {
        auto r = document::ParseDelimited(in, false);
        if (!r) return std::fprintf(stderr, "%s\n", r.error().message().c_str()), 1;
        rows = std::move(r.value());
    }
    // One run of the operation; an error message, or empty.
    auto once = [&]() -> std::string {
        if (op == "read-memchr") {
            // The file read above only warmed the page cache; this reads it again.
            const long long lines = ReadAndCountLines(path);
            if (lines < 0) return "cannot read " + path;
            sink = static_cast<std::size_t>(lines);
        } else if (op == "open-save") {
            auto doc = document::Open(path, platform::decodeSJIS);
            if (!doc) return doc.error().message();
            if (auto saved = doc.value().Save(path + ".out", platform::encodeSJIS); !saved) {
                return saved.error().message();
            }
            sink = doc.value().Text.size();
        } else if (op == "open") {
            auto doc = document::Open(path, platform::decodeSJIS);
            if (!doc) return doc.error().message();
            sink = doc.value().Text.size();
        } else if (op == "memcpy") {
            std::unique_ptr<char[]> copy(new char[in.size() + 1]);
            std::memcpy(copy.get(), in.data(), in.size());
            // Keeps the copy from being optimised away.
            asm volatile("" : : "g"(copy.get()) : "memory");
            sink = static_cast<unsigned char>(copy[in.size() / 2]) + in.size();
        } else if (op == "write-csv") {
            sink = document::WriteDelimited(rows, false, "\r\n").size();
        } else if (op == "utf16-to-utf8") {
            sink = document::decodeUTF16(std::string_view(in).substr(2), false).size();
        } else if (op == "format-json") {
            auto r = structured::FormatJSON(in, "  ");
            if (!r) return r.error().message();
            sink = r.value().size();
        } else if (op == "format-xml") {
            auto r = structured::FormatXML(in);
            if (!r) return r.error().message();
            sink = r.value().size();
        } else if (op == "parse-csv") {
            auto r = document::ParseDelimited(in, false);
            if (!r) return r.error().message();
            sink = r.value().size();
        } else if (op == "find-literal" || op == "find-regex") {
            const find::Matcher m(op == "find-literal" ? u"zeta" : u"ze+ta[0-9]",
                                  find::Options{.regex = op == "find-regex"});
            find::Groups g;
            sink = m.First(units, 0, g) == find::Outcome::Found ? 1 : 0;
        } else if (op == "count-word") {
            const find::Matcher m(u"gamma", find::Options{});
            sink = static_cast<std::size_t>(find::CountMatches(m, units, {}, 1 << 30).total);
        } else if (op == "vim-text") {
            sink = vim::NewText(in).LineCount();
        } else {
            return "unknown operation " + op;
        }
        return {};
    };
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (const std::string error = once(); !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%.6f %zu\n", times[times.size() / 2], sink);
    return 0;
}
