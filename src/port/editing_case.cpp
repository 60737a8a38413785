/*
 * Turns a folder of small text files into an EditingCase and finds the folders to read. LoadCase
 * takes the files in a fixed order and returns at the first failure, with the folder's name put
 * before the message. The two texts go through ParseMarked, each word of the keys through
 * keybind::Sequence, and the setup lines into a map. CaseFolders returns UTF-8 paths in the form
 * LoadCase takes.
 */
#include "port/editing_case.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "keybind/notation.h"

namespace tamsor::port {
namespace {

// Going through char8_t makes the path read the bytes as UTF-8; a plain char string would be taken
// in the platform's narrow encoding, on Windows a code page.
std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

Result<std::string> readFile(const std::filesystem::path& path, bool optional) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // For an optional file, every failure to open counts as absence.
        if (optional) return std::string();
        const auto u8 = path.u8string();
        return Error("ファイルを読めません: " + std::string(u8.begin(), u8.end()));
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // CR LF is tested first, or its CR would stay behind. Only one break goes: "ab\n\n" becomes
    // "ab\n".
    if (bytes.ends_with("\r\n")) {
        bytes.resize(bytes.size() - 2);
    } else if (bytes.ends_with('\n')) {
        bytes.pop_back();
    }
    return bytes;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The file was read in binary mode, so a CR before each LF is still there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

}  // namespace

Result<EditingCase> LoadCase(const std::string& folder) {
    const auto dir = fsPath(folder);
    EditingCase out;
    const auto u8name = dir.filename().u8string();
    out.name.assign(u8name.begin(), u8name.end());
    auto fail = [&](const Error& e) { return Error::Wrap(out.name + ": ", e); };

    auto before = readFile(dir / "before.txt", false);
    if (!before) return fail(before.error());
    auto parsedBefore = ParseMarked(before.value());
    if (!parsedBefore) return fail(parsedBefore.error());
    out.before = parsedBefore.value();

    auto after = readFile(dir / "after.txt", false);
    if (!after) return fail(after.error());
    auto parsedAfter = ParseMarked(after.value());
    if (!parsedAfter) return fail(parsedAfter.error());
    out.after = parsedAfter.value();

    auto keys = readFile(dir / "keys.txt", false);
    if (!keys) return fail(keys.error());
    for (const std::string& line : lines(keys.value())) {
        // Only a "#" in the first column starts a comment; later in a line it is read as a stroke.
        if (line.starts_with('#')) continue;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            auto stroke = keybind::Sequence(word);
            if (!stroke) return fail(stroke.error());
            out.keys.push_back(stroke.value());
        }
    }

    auto setup = readFile(dir / "setup.txt", true);
    if (!setup) return fail(setup.error());
    for (const std::string& line : lines(setup.value())) {
        if (line.empty() || line.starts_with('#')) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) return fail(Error("setup.txt: 「=」がない行: " + line));
        // Splits at the first "=", so "a=b=c" sets "a" to "b=c". Blanks are kept, and a repeated
        // name keeps its last value.
        out.setup[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

std::vector<std::string> CaseFolders(const std::string& parent) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a parent that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(fsPath(parent), ec)) {
        if (!entry.is_directory()) continue;
        const auto u8 = entry.path().u8string();
        out.emplace_back(u8.begin(), u8.end());
    }
    // Directory iteration has no specified order.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace tamsor::port
