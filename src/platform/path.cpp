// Path splitting shared by both platforms; only the set of separators differs.
#include "platform/platform.h"

namespace tamsor::platform {

namespace {

#ifdef _WIN32
constexpr bool kBackslash = true;
constexpr char kSeparator = '\\';
#else
constexpr bool kBackslash = false;
constexpr char kSeparator = '/';
#endif

bool IsSep(char c) { return c == '/' || (kBackslash && c == '\\'); }

// Length of a Windows drive prefix such as "C:" (never on POSIX).
std::size_t VolumeLength(std::string_view path) {
    if (!kBackslash || path.size() < 2 || path[1] != ':') return 0;
    const char d = path[0];
    return ((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z')) ? 2 : 0;
}

}  // namespace

std::string BaseName(std::string_view path) {
    path.remove_prefix(VolumeLength(path));
    while (!path.empty() && IsSep(path.back())) path.remove_suffix(1);
    if (path.empty()) return std::string(1, kSeparator);
    std::size_t i = path.size();
    while (i > 0 && !IsSep(path[i - 1])) --i;
    return std::string(path.substr(i));
}

std::string DirName(std::string_view path) {
    const std::size_t vol = VolumeLength(path);
    std::size_t i = path.size();
    while (i > vol && !IsSep(path[i - 1])) --i;
    if (i == vol) return vol == 0 ? std::string(".") : std::string(path.substr(0, vol)) + ".";
    // Drop the separator run before the last element, but keep a root separator.
    std::size_t end = i - 1;
    while (end > vol && IsSep(path[end - 1])) --end;
    if (end == vol) end = vol + 1;
    return std::string(path.substr(0, end));
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && !IsSep(out.back()) && !(VolumeLength(out) == out.size())) {
        out.push_back(kSeparator);
    }
    out.append(name);
    return out;
}

}  // namespace tamsor::platform
