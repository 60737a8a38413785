// Fuzzes finding in files on a tree generated from the input: up to twelve files in up to three
// levels of folders, with fuzzed names and bytes (any encoding, binary, empty), searched with a
// fuzzed pattern, options and file name patterns. The walk lists only files below the folder
// whose names match the patterns, sorted, and none below a subfolder when subfolders are off;
// every file is searched or counted as skipped; every hit lies in a listed file with its line
// and column from 1, its text within the limit, and the results text gives back each hit from
// its line; a walk cancelled before it starts searches nothing.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "find/files.h"
#include "fuzz_check.h"
#include "platform/platform.h"
#include "text/utf.h"

using namespace tamsor;
namespace fs = std::filesystem;

namespace {

// The tree's root, made once per process and emptied before every input.
const fs::path& Root() {
    static const fs::path root = [] {
        fs::path p = fs::temp_directory_path() / ("tamsor-files-fuzz-" + std::to_string(getpid()));
        fs::create_directories(p);
        return p;
    }();
    return root;
}

// A file or folder name from the input: letters, digits, a dot and a few others (Japanese
// included), never empty, "." or "..".
std::string Name(FuzzedDataProvider& in) {
    static const char* const parts[] = {"a", "b",    "x", ".", "txt", "cpp",
                                        "h", "メモ", "_", "-", "1"};
    std::string name;
    const auto count = in.ConsumeIntegralInRange<int>(1, 4);
    for (int i = 0; i < count; ++i) name += parts[in.ConsumeIntegralInRange<int>(0, 10)];
    if (name.find_first_not_of('.') == std::string::npos) name = "n" + name;
    return name;
}

std::string Utf8(const fs::path& p) {
    const auto u8 = p.u8string();
    return {u8.begin(), u8.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const fs::path& root = Root();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec)) fs::remove_all(entry.path(), ec);

    find::Options options;
    options.matchCase = in.ConsumeBool();
    options.wholeWord = in.ConsumeBool();
    options.regex = in.ConsumeBool();
    const std::u16string pattern = text::Utf8ToUtf16(in.ConsumeRandomLengthString(12));
    find::FolderQuery query;
    query.folder = Utf8(root);
    static const char* const nameSets[] = {"", "*.txt", "*.cpp;*.h", "?.*", "a*", " * ; x?"};
    query.patterns = nameSets[in.ConsumeIntegralInRange<int>(0, 5)];
    query.subfolders = in.ConsumeBool();

    const auto files = in.ConsumeIntegralInRange<int>(0, 12);
    for (int i = 0; i < files && in.remaining_bytes() > 0; ++i) {
        fs::path dir = root;
        const auto depth = in.ConsumeIntegralInRange<int>(0, 2);
        for (int d = 0; d < depth; ++d) dir /= fs::u8path(Name(in));
        const fs::path file = dir / fs::u8path(Name(in));
        const std::string bytes = in.ConsumeRandomLengthString(512);
        fs::create_directories(dir, ec);
        if (ec || fs::is_directory(file, ec)) continue;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    const std::vector<std::string> listed = find::ListFiles(query);
    FUZZ_CHECK(std::is_sorted(listed.begin(), listed.end()));
    FUZZ_CHECK(std::adjacent_find(listed.begin(), listed.end()) == listed.end());
    for (const std::string& path : listed) {
        FUZZ_CHECK(path.starts_with(query.folder + "/"));
        const fs::path p = fs::u8path(path);
        FUZZ_CHECK(fs::is_regular_file(p));
        FUZZ_CHECK(find::NameMatches(Utf8(p.filename()), query.patterns));
        if (!query.subfolders) FUZZ_CHECK(p.parent_path() == root);
    }
    // Every matching file of the tree is listed.
    std::size_t want = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (!it->is_regular_file()) continue;
        if (!query.subfolders && it->path().parent_path() != root) continue;
        want += find::NameMatches(Utf8(it->path().filename()), query.patterns);
    }
    FUZZ_CHECK(listed.size() == want);

    const find::Matcher matcher(pattern, options);
    std::atomic<bool> cancel{false};
    int reported = -1;
    const find::FolderResult r =
        find::SearchFolder(query, matcher, platform::decodeSJIS, cancel, [&](int done, int total) {
            FUZZ_CHECK(done >= 0 && done <= total);
            reported = total;
        });
    FUZZ_CHECK(!r.cancelled);
    if (!matcher.valid()) {
        FUZZ_CHECK(r.hits.empty());
    } else {
        FUZZ_CHECK(static_cast<std::size_t>(r.filesSearched + r.skippedBinary + r.skippedLarge +
                                            r.skippedUnreadable) == listed.size());
    }
    if (reported >= 0) FUZZ_CHECK(static_cast<std::size_t>(reported) == listed.size());
    const std::set<std::string> names(listed.begin(), listed.end());
    for (const find::Hit& h : r.hits) {
        FUZZ_CHECK(names.count(h.path) == 1);
        FUZZ_CHECK(h.line >= 1 && h.column >= 1);
        FUZZ_CHECK(text::IsValidUtf8(h.text));
        std::size_t chars = 0;
        for (const char c : h.text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        FUZZ_CHECK(chars <= find::kHitTextLimit);
    }

    // The results text names every hit on a line of its own, in order.
    const std::string results = find::FormatResults(query, text::Utf16ToUtf8(pattern), r);
    std::size_t next = 0, at = 0;
    while (at < results.size()) {
        std::size_t end = results.find('\n', at);
        if (end == std::string::npos) end = results.size();
        if (const auto ref = find::ParseHitLine(std::string_view(results).substr(at, end - at))) {
            FUZZ_CHECK(next < r.hits.size());
            const find::Hit& h = r.hits[next++];
            FUZZ_CHECK(ref->path == h.path && ref->line == h.line && ref->column == h.column);
        }
        at = end + 1;
    }
    FUZZ_CHECK(next == r.hits.size());

    // Cancelled before the first file: nothing searched.
    cancel = true;
    const find::FolderResult none =
        find::SearchFolder(query, matcher, platform::decodeSJIS, cancel, nullptr);
    FUZZ_CHECK(none.hits.empty() && none.filesSearched == 0);
    FUZZ_CHECK(none.cancelled || listed.empty() || !matcher.valid());
    return 0;
}
