// Finding in the files of a folder.
#include "find/files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "text/utf.h"

namespace tamsor::find {
namespace {

namespace fs = std::filesystem;

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Wildcard match over code points ('*' any run, '?' one character), ASCII letter case ignored.
bool wildcard(std::u32string_view name, std::u32string_view pattern) {
    // Only the last '*' is ever retried: starP is its place and starN the name index where its run
    // ends for now. For "a.c.h" against "*.h" the first '.' fits but 'c' does not, so the run
    // grows until the second '.' and the 'h' fit.
    std::size_t n = 0, p = 0, starP = std::u32string_view::npos, starN = 0;
    const auto fold = [](char32_t c) {
        // The test comes before the cast: cutting a larger code point down to char could make an
        // ASCII letter of it, as U+0141 would become 'A'.
        return c < 0x80 ? static_cast<char32_t>(asciiLower(static_cast<char>(c))) : c;
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || fold(pattern[p]) == fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    // Anything left but stars still wants a character, so a name that ends early does not match.
    return p == pattern.size();
}

std::u32string codePointsOf(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const text::Decoded d = text::DecodeUtf8(utf8, i);
        out.push_back(d.cp);
        i += d.len ? d.len : 1;
    }
    return out;
}

std::string utf8Of(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// Through std::u8string the bytes are read as UTF-8; a plain std::string would be taken in the
// platform's narrow encoding, on Windows a code page.
fs::path pathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u3000';
}

// The line around `pos` (CR breaks) as UTF-8, cut after kHitTextLimit characters.
std::string lineText(std::u16string_view text, std::size_t lineStart) {
    std::size_t end = text.find(u'\r', lineStart);
    if (end == std::u16string_view::npos) end = text.size();
    std::size_t i = lineStart;
    for (std::size_t chars = 0; i < end && chars < kHitTextLimit; ++chars) {
        // A high surrogate takes the next unit along and counts as one character, so the cut does
        // not split a pair; i + 1 < end keeps the step inside the line.
        i += i + 1 < end && text[i] >= 0xD800 && text[i] <= 0xDBFF ? 2 : 1;
    }
    std::string out = text::Utf16ToUtf8(text.substr(lineStart, i - lineStart));
    if (i < end) out += "…";
    return out;
}

// Searches one decoded text; false when the hit limit was reached.
bool searchText(const std::string& path, std::u16string_view text, const Matcher& m,
                FolderResult& out) {
    Groups g;
    // These are carried from hit to hit: matches come left to right, so the CRs are counted in one
    // pass over the text and not afresh for each hit.
    std::size_t cursor = 0, lineStart = 0;
    int line = 1;
    for (std::size_t p = 0; p <= text.size();) {
        const Outcome r = m.First(text, static_cast<Pos16>(p), g);
        if (r == Outcome::TooComplex) out.tooComplex = true;
        if (r != Outcome::Found) break;
        // Looked at only once a further match is in hand, so exactly kMaxHits hits are not marked
        // as truncated.
        if (static_cast<int>(out.hits.size()) >= kMaxHits) {
            out.truncated = true;
            return false;
        }
        const auto s = static_cast<std::size_t>(g.group[0].start);
        const auto e = static_cast<std::size_t>(g.group[0].end);
        for (; cursor < s; ++cursor) {
            if (text[cursor] == u'\r') {
                ++line;
                lineStart = cursor + 1;
            }
        }
        // The low half of a pair is passed over: with a letter and an emoji before the match, s is
        // 3 units into the line and the column is 3, not 4.
        int column = 1;
        for (std::size_t i = lineStart; i < s; ++i) {
            if (!(text[i] >= 0xDC00 && text[i] <= 0xDFFF && i > lineStart &&
                  text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF)) {
                ++column;
            }
        }
        out.hits.push_back(Hit{path, line, column, lineText(text, lineStart)});
        p = e > s ? e : s + 1;
    }
    return true;
}

}  // namespace

bool NameMatches(std::string_view name, std::string_view patterns) {
    const std::u32string n = codePointsOf(name);
    // Stays false for an empty list or one of nothing but separators and spaces; then every name
    // matches.
    bool any = false;
    std::u32string all = codePointsOf(patterns);
    std::size_t from = 0;
    // The <= lets the piece after the last ';' be read even when it is empty; from then becomes
    // size + 1, which ends the loop.
    while (from <= all.size()) {
        std::size_t semi = all.find(U';', from);
        if (semi == std::u32string::npos) semi = all.size();
        std::u32string_view pat(all.data() + from, semi - from);
        while (!pat.empty() && isSpace(pat.front())) pat.remove_prefix(1);
        while (!pat.empty() && isSpace(pat.back())) pat.remove_suffix(1);
        if (!pat.empty()) {
            any = true;
            if (wildcard(n, pat)) return true;
        }
        from = semi + 1;
    }
    return !any;
}

std::vector<std::string> ListFiles(const FolderQuery& query) {
    std::vector<std::string> files;
    std::error_code ec;
    const fs::path root = pathOf(query.folder);
    const auto take = [&](const fs::directory_entry& e) {
        // Its own error code: an entry whose kind cannot be read is passed over, while an error in
        // ec ends the walk.
        std::error_code fileEc;
        if (!e.is_regular_file(fileEc)) return;
        if (NameMatches(utf8Of(e.path().filename()), query.patterns)) {
            files.push_back(utf8Of(e.path()));
        }
    };
    if (query.subfolders) {
        // increment(ec) reports a failure where ++ would throw, and the files taken so far are
        // kept. By the iterator's default, links to folders are not followed, so a link to a
        // parent cannot make the walk endless.
        for (fs::recursive_directory_iterator
                 it(root, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            take(*it);
        }
    } else {
        for (fs::directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            take(*it);
        }
    }
    // Directory order is unspecified; sorting by the path's bytes gives a stable order, and so the
    // same hits when kMaxHits cuts them off.
    std::sort(files.begin(), files.end());
    return files;
}

FolderResult SearchFolder(const FolderQuery& query, const Matcher& matcher,
                          const document::Decoder& decoder, const std::atomic<bool>& cancel,
                          const std::function<void(int done, int total)>& progress) {
    FolderResult out;
    const std::vector<std::string> files = ListFiles(query);
    const int total = static_cast<int>(files.size());
    for (int i = 0; i < total; ++i) {
        // Relaxed is enough, since the flag guards no other data.
        if (cancel.load(std::memory_order_relaxed)) {
            out.cancelled = true;
            break;
        }
        if (progress && i % 16 == 0) progress(i, total);
        const std::string& path = files[static_cast<std::size_t>(i)];
        std::error_code ec;
        // Asked before opening, so a file over the limit is not read at all; one that vanished
        // since the walk counts as unreadable.
        const std::uintmax_t size = fs::file_size(pathOf(path), ec);
        if (ec) {
            ++out.skippedUnreadable;
            continue;
        }
        if (size > kMaxSearchedFile) {
            ++out.skippedLarge;
            continue;
        }
        auto doc = document::Open(path, decoder);
        if (!doc) {
            ++out.skippedUnreadable;
            continue;
        }
        const std::string& utf8 = doc.value().Text;
        // The check is on the decoded text, so the zero bytes of a file decoded from UTF-16 do not
        // make it binary.
        if (utf8.find('\0') != std::string::npos) {
            ++out.skippedBinary;
            continue;
        }
        ++out.filesSearched;
        if (!matcher.valid()) continue;
        // Needle gives the text the CR line breaks that the matcher's own pattern has and that
        // searchText counts lines by.
        const std::u16string text = Needle(text::Wtf8ToUtf16(utf8));
        if (!searchText(path, text, matcher, out)) break;
    }
    if (progress) progress(out.cancelled ? out.filesSearched : total, total);
    return out;
}

std::string FormatResults(const FolderQuery& query, std::string_view searchText,
                          const FolderResult& r) {
    std::string out = "「" + std::string(searchText) + "」 " + query.folder;
    if (!query.patterns.empty()) out += " (" + query.patterns + ")";
    out += ": " + std::to_string(r.hits.size()) + "件、" + std::to_string(r.filesSearched) +
           "ファイルを検索\n";
    const std::string* last = nullptr;
    for (const Hit& h : r.hits) {
        if (!last || *last != h.path) out += "\n";
        last = &h.path;
        // ParseHitLine reads this form back, so the two must change together.
        out += h.path + ":" + std::to_string(h.line) + ":" + std::to_string(h.column) + ": " +
               h.text + "\n";
    }
    std::string notes;
    if (r.truncated) notes += std::to_string(kMaxHits) + "件で打ち切りました\n";
    if (r.cancelled) notes += "検索を中止しました\n";
    if (r.tooComplex) notes += TooComplexMessage() + "\n";
    if (r.skippedBinary)
        notes += "バイナリファイル " + std::to_string(r.skippedBinary) + "件を除外\n";
    if (r.skippedLarge)
        notes += "32 MiBを超えるファイル " + std::to_string(r.skippedLarge) + "件を除外\n";
    if (r.skippedUnreadable)
        notes += "読めないファイル " + std::to_string(r.skippedUnreadable) + "件\n";
    if (!notes.empty()) out += "\n" + notes;
    return out;
}

std::optional<HitRef> ParseHitLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // The first ":<digits>:<digits>: " after the path's first two characters (a drive's colon
    // is never followed by digits and a colon; file names hold no colon on Windows).
    for (std::size_t c = line.find(':', 1); c != std::string_view::npos;
         c = line.find(':', c + 1)) {
        std::size_t i = c + 1;
        long long nums[2] = {0, 0};
        bool ok = true;
        for (int k = 0; k < 2 && ok; ++k) {
            const std::size_t begin = i;
            // Nine digits at most keep the value within int; a tenth then stands where ':' is
            // wanted and the place is refused.
            while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - begin < 9) {
                nums[k] = nums[k] * 10 + (line[i] - '0');
                ++i;
            }
            ok = i > begin && i < line.size() && line[i] == ':';
            ++i;
        }
        if (!ok || i > line.size() || (i < line.size() && line[i] != ' ')) continue;
        if (nums[0] < 1 || nums[1] < 1) continue;
        return HitRef{std::string(line.substr(0, c)), static_cast<int>(nums[0]),
                      static_cast<int>(nums[1])};
    }
    return std::nullopt;
}

}  // namespace tamsor::find
