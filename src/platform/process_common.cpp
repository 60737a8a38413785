// The parts of running a child that are the same on every system: the search candidates and the
// Windows command line.
#include <algorithm>

#include "platform/process.h"

namespace tamsor::platform {
namespace {

// Turns names and arguments into strings without touching the file system or starting anything.
// Split cuts PATH and PATHEXT into non-empty entries, taking one pair of surrounding double quotes
// off each, and ExecutableCandidates combines them into an ordered list of paths.
// WindowsCommandLine passes each argument through QuoteWindowsArgument. UnsafeBatchArgument is a
// separate check for programs whose name ends like a batch file, and building a command line does
// not run it.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t k = s.find(sep);
        std::string_view part = s.substr(0, k);
        if (part.size() >= 2 && part.front() == '"' && part.back() == '"') {
            part = part.substr(1, part.size() - 2);
        }
        if (!part.empty()) parts.push_back(part);
        if (k == std::string_view::npos) return parts;
        s.remove_prefix(k + 1);
    }
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length test must come first: the iterator arithmetic below would start before the beginning
// of a shorter `s`. Only ASCII letters are folded.
bool EndsWithIgnoringCase(std::string_view s, std::string_view end) {
    if (end.size() > s.size()) return false;
    return std::equal(end.begin(), end.end(), s.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return Lower(a) == Lower(b); });
}

bool IsBatchFile(std::string_view program) {
    return EndsWithIgnoringCase(program, ".bat") || EndsWithIgnoringCase(program, ".cmd");
}

}  // namespace

std::vector<std::string> ExecutableCandidates(std::string_view name, std::string_view pathList,
                                              char separator, std::string_view extensions,
                                              char dirSeparator) {
    std::vector<std::string> bases;
    // With a backslash separator a colon counts too, so "C:tool" is taken as a path and not looked
    // up in PATH.
    const bool hasFolder =
        name.find('/') != std::string_view::npos ||
        (dirSeparator == '\\' && name.find_first_of("\\:") != std::string_view::npos);
    if (name.empty()) return {};
    if (hasFolder) {
        bases.emplace_back(name);
    } else {
        for (const std::string_view dir : Split(pathList, separator)) {
            std::string base(dir);
            // back() is valid because Split yields no empty entry. "C:\bin\" gets no second
            // separator.
            if (base.back() != dirSeparator && base.back() != '/') base += dirSeparator;
            base += name;
            bases.push_back(std::move(base));
        }
    }
    const std::vector<std::string_view> exts = Split(extensions, ';');
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    const std::string_view last = name.substr(name.find_last_of("/\\") + 1);
    // The size test keeps a file called just ".exe" from counting as having an extension.
    const bool hasExtension = std::any_of(exts.begin(), exts.end(), [&](std::string_view ext) {
        return EndsWithIgnoringCase(last, ext) && last.size() > ext.size();
    });
    std::vector<std::string> out;
    // One folder's forms all come before the next folder's, so folder order outranks extension
    // order.
    for (const std::string& base : bases) {
        if (exts.empty() || hasExtension) out.push_back(base);
        for (const std::string_view ext : exts) out.push_back(base + std::string(ext));
    }
    return out;
}

std::string QuoteWindowsArgument(std::string_view arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        return std::string(arg);
    }
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // For a\"b one backslash is pending at the quote, so three are written and then the
            // quote: "a\\\"b".
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string WindowsCommandLine(std::string_view program, const std::vector<std::string>& args) {
    std::string line = "\"";
    line += program;
    line += '"';
    for (const std::string& a : args) {
        line += ' ';
        line += QuoteWindowsArgument(a);
    }
    return line;
}

std::string UnsafeBatchArgument(std::string_view program, const std::vector<std::string>& args) {
    if (!IsBatchFile(program)) return {};
    for (const std::string& a : args) {
        // A returned argument holds at least one of these characters, so it cannot be mistaken for
        // the empty "nothing found" result.
        if (a.find_first_of("%^&|<>!\"\r\n") != std::string::npos) return a;
    }
    return {};
}

}  // namespace tamsor::platform
