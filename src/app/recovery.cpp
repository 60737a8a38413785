// Recovery copy names.
#include "app/recovery.h"

#include <algorithm>
#include <string>

namespace tamsor::app {

// Equal path and title give equal keys. With an empty path only "|" and the title remain, so
// untitled documents of the same title share a key; TabRecoveryKey tells tabs apart by number and
// owner instead.
std::string RecoveryKey(std::string_view path, std::string_view title) {
    std::string key(path);
    key += '|';
    key += title;
    return key;
}

std::string TabRecoveryKey(std::string_view owner, std::uint64_t tabNumber) {
    // Tab 3 of owner "x" gives "tab 3 of x". The digits end at the space, so different pairs of
    // number and owner cannot give the same key.
    std::string key("tab ");
    key += std::to_string(tabNumber);
    key += " of ";
    key += owner;
    return key;
}

RecoveredPlace PlaceRecovered(std::string_view path, std::string_view title, bool fileOpen) {
    // When the file is already open, the recovered text gets no path and a marked title, so it
    // stands apart from the open tab. Otherwise it takes its old path and title back.
    if (path.empty() || !fileOpen) return {std::string(path), std::string(title)};
    return {std::string(), std::string(title) + std::string(kRecoveredMark)};
}

std::string RecoveryFileName(std::span<const unsigned char> digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    // Eight bytes give the 16 lowercase digits that IsRecoveryCopyName asks for; bytes 0x0a and
    // 0xff begin the name with "0aff". A shorter digest gives a shorter name, which that check
    // turns down.
    for (std::size_t i = 0; i < 8 && i < digest.size(); ++i) {
        name += kHex[digest[i] >> 4];
        name += kHex[digest[i] & 15];
    }
    return name + ".txt";
}

bool WantsRecovery(bool dirty, std::size_t textBytes) {
    return dirty && textBytes <= kMaxRecoveryBytes;
}

bool RecoveryMayFit(std::size_t utf16Units) {
    // A check possible before conversion: UTF-8 never takes fewer bytes than the text has UTF-16
    // units, so more units than the limit cannot fit. True is no promise, and WantsRecovery
    // decides on the real byte count.
    return utf16Units <= kMaxRecoveryBytes;
}

}  // namespace tamsor::app

namespace tamsor::app {
namespace {

constexpr std::string_view kMetaHeader = "Tamsor Editor recovery 1";
constexpr std::string_view kCopySuffix = ".txt";
constexpr std::string_view kMetaSuffix = ".meta";
constexpr std::size_t kDigits = 16;

// Keeps a value on one line, because ParseRecoveryMeta splits at LF before it unescapes.
// Backslashes are doubled so that a path such as C:\new is not read back with a line break in it.
// An equals sign needs no escape, as the parser splits at the first one only.
std::string Escape(std::string_view value) {
    std::string out;
    for (const char c : value) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // A backslash at the very end has nothing to escape, so the value counts as damaged, like
        // one with an unknown escape below.
        if (++i == value.size()) return std::nullopt;
        switch (value[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::string RecoveryMetaName(std::string_view copyName) {
    std::string_view stem = copyName;
    // A name without the suffix is kept whole and just gets ".meta" added.
    if (stem.ends_with(kCopySuffix)) stem.remove_suffix(kCopySuffix.size());
    return std::string(stem) + std::string(kMetaSuffix);
}

bool IsRecoveryCopyName(std::string_view name) {
    // The length test comes first, so the loop can index 16 characters without a further check.
    // Uppercase digits are refused, as RecoveryFileName writes lowercase ones.
    if (name.size() != kDigits + kCopySuffix.size() || !name.ends_with(kCopySuffix)) return false;
    for (std::size_t i = 0; i < kDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string InstanceLockName(std::string_view owner) {
    return std::string(owner) + ".lock";
}

std::string FormatRecoveryMeta(const RecoveryMeta& meta) {
    std::string out(kMetaHeader);
    out += '\n';
    // The names must match the table in ParseRecoveryMeta, which rejects a text that lacks one of
    // its fields. A field added on one side only is either ignored or makes every text written
    // here unreadable.
    const std::pair<std::string_view, const std::string*> fields[] = {
        {"path", &meta.path},       {"title", &meta.title}, {"encoding", &meta.encoding},
        {"newline", &meta.newline}, {"time", &meta.time},   {"owner", &meta.owner},
    };
    for (const auto& [key, value] : fields) {
        out += key;
        out += '=';
        out += Escape(*value);
        out += '\n';
    }
    return out;
}

Result<RecoveryMeta> ParseRecoveryMeta(std::string_view text) {
    const Error broken("復元データの付帯情報が壊れています");
    std::vector<std::string_view> lines;
    // An LF at the end leaves no empty last line, and a last line without LF is still taken. An
    // empty line in between is kept and fails below for want of an equals sign.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    if (lines.empty() || lines.front() != kMetaHeader) return broken;
    RecoveryMeta meta;
    const std::pair<std::string_view, std::string*> fields[] = {
        {"path", &meta.path},       {"title", &meta.title}, {"encoding", &meta.encoding},
        {"newline", &meta.newline}, {"time", &meta.time},   {"owner", &meta.owner},
    };
    // One bit for each field found; with six fields the complete mask is (1 << 6) - 1 = 63.
    unsigned seen = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t eq = lines[i].find('=');
        if (eq == std::string_view::npos) return broken;
        const std::string_view key = lines[i].substr(0, eq);
        for (std::size_t f = 0; f < std::size(fields); ++f) {
            // A key that matches no field is passed over without error. When a key is repeated,
            // the last value stands.
            if (fields[f].first != key) continue;
            std::optional<std::string> value = Unescape(lines[i].substr(eq + 1));
            if (!value) return broken;
            *fields[f].second = std::move(*value);
            seen |= 1u << f;
        }
    }
    // An empty value still sets its bit, so a document without a path passes, while a text cut off
    // before its last field does not.
    if (seen != (1u << std::size(fields)) - 1) return broken;
    return meta;
}

std::vector<RecoveryOffer> RecoveryOffers(
    const std::vector<std::pair<std::string, std::uint64_t>>& files,
    const std::function<std::optional<std::string>(const std::string& metaName)>& readMeta,
    const std::function<bool(const std::string& owner)>& ownerRunning) {
    std::vector<RecoveryOffer> offers;
    for (const auto& [name, size] : files) {
        if (!IsRecoveryCopyName(name)) continue;
        RecoveryOffer offer{name, size, std::nullopt};
        // A copy whose description cannot be read or parsed is still offered, just without `meta`,
        // so damage to the small file does not hide the recovered text.
        if (std::optional<std::string> text = readMeta(RecoveryMetaName(name))) {
            if (Result<RecoveryMeta> meta = ParseRecoveryMeta(*text)) {
                // The copies of an instance that is still running are left out, as they belong to
                // its open tabs.
                if (ownerRunning(meta.value().owner)) continue;
                offer.meta = std::move(meta.value());
            }
        }
        offers.push_back(std::move(offer));
    }
    std::sort(offers.begin(), offers.end(), [](const RecoveryOffer& a, const RecoveryOffer& b) {
        // Copies with a description come first, the latest time leading; the name settles ties, so
        // the order does not depend on that of `files`.
        if (a.meta.has_value() != b.meta.has_value()) return a.meta.has_value();
        // Times are compared as text, which follows the clock only while they share one format and
        // one zone offset.
        if (a.meta && a.meta->time != b.meta->time) return a.meta->time > b.meta->time;
        return a.copyName < b.copyName;
    });
    return offers;
}

}  // namespace tamsor::app
