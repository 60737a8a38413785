// The token pass: one hand-written matcher per colouring pattern (patterns.h), over the UTF-8
// scan text, giving exactly the matches RE2 gives for the pattern: leftmost-first, one after
// another without overlap (a search resumes where the last match ended, seeing the text before
// it for `\b` and `^`), at most kMaxMatchesPerToken of them. Each matcher jumps to the next
// byte that can begin a match (a vectorised search for one to three bytes) and decides there
// what the pattern's backtracking would decide, reading as much as the pattern reads.
//
// Every search that could be repeated from many starts over the same stretch (an unclosed
// quote, block comment, `<!--`, `[`, `](`, or a long run of white space before `^`) remembers
// its answer, so a pass reads each byte a bounded number of times: linear in the text whatever
// it holds. The regular-expression pass in regex_tokens.cpp (tests only) is the reference.
//
// Matches start and end on ASCII bytes or line boundaries, so byte positions never split a
// character; one forward walk per token turns them into UTF-16 units.
#include <algorithm>
#include <bit>
#include <cstring>

#include "highlight/highlight.h"
#include "highlight/patterns.h"

#if defined(__SSE2__) || defined(_M_X64)
#define TAMSOR_SSE2 1  // x86-64 always has it
#include <emmintrin.h>
#endif

namespace tamsor::highlight {
namespace {

using Size = std::size_t;

// Byte classes, as RE2 reads them: ASCII only.
struct Classes {
    bool word[256] = {};   ///< \w
    bool space[256] = {};  ///< \s: tab, LF, form feed, CR, space
    bool hex[256] = {};
    bool lineLead[256] = {};  ///< can begin a heading or a task marker after `^`
    constexpr Classes() {
        for (int c = '0'; c <= '9'; ++c) word[c] = hex[c] = true;
        for (int c = 'a'; c <= 'z'; ++c) word[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c) word[c] = true;
        for (int c = 'a'; c <= 'f'; ++c) hex[c] = true;
        for (int c = 'A'; c <= 'F'; ++c) hex[c] = true;
        word[static_cast<unsigned char>('_')] = true;
        for (const char c : {'\t', '\n', '\f', '\r', ' '}) {
            space[static_cast<unsigned char>(c)] = lineLead[static_cast<unsigned char>(c)] = true;
        }
        for (const char c : {'#', '-', '*', '+'}) lineLead[static_cast<unsigned char>(c)] = true;
    }
};
constexpr Classes kClass;

inline unsigned char byteAt(std::string_view s, Size i) {
    return static_cast<unsigned char>(s[i]);
}
inline bool isWord(std::string_view s, Size i) {
    return kClass.word[byteAt(s, i)];
}
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The first position at or after `from` holding one of the bytes, or s.size(). A, B and C may
// repeat to look for fewer bytes.
template <char A, char B, char C>
Size findAny(std::string_view s, Size from) {
    const Size n = s.size();
    const char* const d = s.data();
    Size i = from;
#if defined(TAMSOR_SSE2)
    const __m128i a = _mm_set1_epi8(A);
    const __m128i b = _mm_set1_epi8(B);
    const __m128i c = _mm_set1_epi8(C);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                         _mm_cmpeq_epi8(v, c));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return i + static_cast<Size>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < n; ++i) {
        if (d[i] == A || d[i] == B || d[i] == C) return i;
    }
    return n;
}

Size findByte(std::string_view s, Size from, char c) {
    if (from >= s.size()) return s.size();
    const void* hit = std::memchr(s.data() + from, c, s.size() - from);
    return hit == nullptr ? s.size() : static_cast<Size>(static_cast<const char*>(hit) - s.data());
}

Size lineEnd(std::string_view s, Size from) {  ///< the first CR or LF at or after `from`
    return findAny<'\n', '\r', '\r'>(s, from);
}

// The first position at or after a query position where `needle` begins, remembered: the
// queries of one pass never go back, so an answer stays right until a query passes it.
class NextOccurrence {
public:
    explicit NextOccurrence(std::string_view needle) : needle_(needle) {}
    Size at(std::string_view s, Size from) {
        if (known_ && from <= hit_) return hit_;
        known_ = true;
        hit_ = s.size();
        for (Size i = findByte(s, from, needle_[0]); i < s.size();
             i = findByte(s, i + 1, needle_[0])) {
            if (s.compare(i, needle_.size(), needle_) == 0) {
                hit_ = i;
                break;
            }
        }
        return hit_;
    }

private:
    std::string_view needle_;
    bool known_ = false;
    Size hit_ = 0;
};

#if defined(TAMSOR_SSE2)
int bitCount(unsigned x) {  ///< of a 16-bit mask, without needing the POPCNT instruction
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return static_cast<int>((x + (x >> 8)) & 0x1Fu);
}
#endif

// UTF-16 units before a byte position, walking forward only.
class UnitCursor {
public:
    explicit UnitCursor(std::string_view s) : s_(s) {}
    std::int32_t at(Size byte) {
        Size i = byte_;
        std::int32_t units = units_;
#if defined(TAMSOR_SSE2)
        // Per 16 bytes: one unit for every byte that is not a continuation byte, and one more
        // for every lead byte of a four-byte sequence (a surrogate pair). A last part shorter
        // than 16 bytes is read whole where the text goes on and counted under a mask.
        while (i < byte && i + 16 <= s_.size()) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s_.data() + i));
            const Size count = byte - i < 16 ? byte - i : 16;
            const unsigned part = (1u << count) - 1u;
            const auto high = static_cast<unsigned>(_mm_movemask_epi8(v)) & part;
            if (high == 0) {  // ASCII
                units += static_cast<std::int32_t>(count);
            } else {
                const auto continuation = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)))));
                const auto four = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xEF)))));
                units += bitCount(part & ~continuation) + bitCount(high & four);
            }
            i += count;
        }
#endif
        for (; i < byte; ++i) {
            const unsigned char c = byteAt(s_, i);
            if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
        }
        byte_ = byte;
        units_ = units;
        return units;
    }

private:
    std::string_view s_;
    Size byte_ = 0;
    std::int32_t units_ = 0;
};

// Collects one token's matches as paints, up to the cap.
class Sink {
public:
    Sink(std::string_view s, Role role, std::vector<Paint>& out)
        : cursor_(s), role_(role), out_(out) {}
    /// Adds the match [b, e); false once the cap is reached.
    bool add(Size b, Size e) {
        const std::int32_t start = cursor_.at(b);
        const std::int32_t end = cursor_.at(e);
        out_.push_back({{start, end}, role_});
        return ++found_ < kMaxMatchesPerToken;
    }

private:
    UnitCursor cursor_;
    Role role_;
    std::vector<Paint>& out_;
    Size found_ = 0;
};

// ---- keywords and numbers: both begin with `\b` before a word character ----

/// "No match begins here" (and "the walk failed").
constexpr Size kStop = static_cast<Size>(-1);

/// The end of the run of word characters that goes on at i.
Size wordEnd(std::string_view s, Size i) {
    while (i < s.size() && isWord(s, i)) ++i;
    return i;
}

// The keyword alternatives of the pattern.
constexpr std::string_view kKeywords[] = {
    "func",    "function", "const",  "let",    "var",   "if",       "else",      "for",
    "while",   "switch",   "case",   "return", "class", "struct",   "interface", "package",
    "import",  "export",   "from",   "async",  "await", "type",     "def",       "self",
    "None",    "True",     "False",  "nil",    "null",  "true",     "false",     "public",
    "private", "static",   "void",   "int",    "float", "string",   "bool",      "new",
    "try",     "catch",    "except", "throw",  "break", "continue", "namespace", "template",
    "auto",    "using",    "enum",   "impl",   "fn",    "pub",      "match",     "use",
    "mod",     "SELECT",   "FROM",   "WHERE",  "JOIN",  "INSERT",   "UPDATE",    "DELETE",
    "CREATE",  "TABLE",    "AND",    "OR",     "NOT",   "NULL"};
constexpr Size kLongestKeyword = 9;

// The keywords in an open-addressing hash table (built at compile time): a word is compared with
// the few keywords its probe sequence meets.
constexpr unsigned wordHash(std::string_view w) {
    const auto first = static_cast<unsigned char>(w[0]);
    const auto second = static_cast<unsigned char>(w[1]);
    const auto last = static_cast<unsigned char>(w[w.size() - 1]);
    return (static_cast<unsigned>(w.size()) * 97u + first * 31u + second * 7u + last) & 255u;
}

struct KeywordTable {
    unsigned char slot[256] = {};  ///< keyword index + 1, or 0 for an empty slot
    constexpr KeywordTable() {
        for (std::size_t k = 0; k < std::size(kKeywords); ++k) {
            unsigned h = wordHash(kKeywords[k]);
            while (slot[h] != 0) h = (h + 1) & 255u;
            slot[h] = static_cast<unsigned char>(k + 1);
        }
    }
};
constexpr KeywordTable kKeywordTable;

bool isKeyword(std::string_view w) {
    if (w.size() < 2 || w.size() > kLongestKeyword) return false;
    for (unsigned h = wordHash(w); kKeywordTable.slot[h] != 0; h = (h + 1) & 255u) {
        const std::string_view k = kKeywords[kKeywordTable.slot[h] - 1];
        if (k.size() == w.size() && k[0] == w[0] &&
            std::memcmp(k.data(), w.data(), k.size()) == 0) {
            return true;
        }
    }
    return false;
}

// `\b(?:func|…|NULL)\b`: every keyword is letters only, so a match is a whole word (a maximal
// run of word characters) that is a keyword; which alternative matched does not matter.
void scanKeywords(std::string_view s, Sink& sink) {
    Size i = 0;
    const Size n = s.size();
    while (i < n) {
        if (!isWord(s, i)) {
            ++i;
            continue;
        }
        const Size e = wordEnd(s, i);
        if (isKeyword(s.substr(i, e - i)) && !sink.add(i, e)) return;
        i = e;
    }
}

// `\b(?:0[xX][0-9a-fA-F]+|[0-9]+(?:\.[0-9]+)?)\b` at a digit that begins a word: the end of
// the match, or kStop when none begins there.
//  - hex: the hex digits run to the word's end (a shorter run leaves a hex digit, a word
//    character, before the closing `\b`);
//  - decimal: the digits run to the word's end; then the fraction when `.` and digits follow
//    and the fraction's digits end the word there, else the integer alone (`.` is no word
//    character, so `\b` holds after the integer): `1.5a` gives `1`.
Size numberAt(std::string_view s, Size p, Size wordEnd_) {
    const Size n = s.size();
    if (s[p] == '0' && p + 2 < n && (s[p + 1] == 'x' || s[p + 1] == 'X') &&
        kClass.hex[byteAt(s, p + 2)]) {
        Size h = p + 2;
        while (h < n && kClass.hex[byteAt(s, h)]) ++h;
        if (h == wordEnd_) return h;
    }
    Size d = p;
    while (d < n && isDigit(s[d])) ++d;
    if (d != wordEnd_) return kStop;
    if (d + 1 < n && s[d] == '.' && isDigit(s[d + 1])) {
        Size f = d + 1;
        while (f < n && isDigit(s[f])) ++f;
        if (f == n || !isWord(s, f)) return f;
    }
    return d;
}

// The first digit at or after `from`, or s.size().
Size findDigit(std::string_view s, Size from) {
    const Size n = s.size();
    Size i = from;
#if defined(TAMSOR_SSE2)
    const __m128i belowZero = _mm_set1_epi8('0' - 1);
    const __m128i aboveNine = _mm_set1_epi8('9' + 1);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const int mask = _mm_movemask_epi8(
            _mm_and_si128(_mm_cmpgt_epi8(v, belowZero), _mm_cmplt_epi8(v, aboveNine)));
        if (mask != 0) return i + static_cast<Size>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    while (i < n && !isDigit(s[i])) ++i;
    return i;
}

void scanNumbers(std::string_view s, Sink& sink) {
    Size i = 0;
    const Size n = s.size();
    while (i < n) {
        const Size digit = findDigit(s, i);
        if (digit == n) return;
        if (digit > 0 && isWord(s, digit - 1)) {
            // Inside a word: no number begins before the word's end.
            i = wordEnd(s, digit);
            continue;
        }
        // A word begins with this digit.
        const Size e = wordEnd(s, digit);
        const Size m = numberAt(s, digit, e);
        if (m == kStop) {
            i = e;
            continue;
        }
        if (!sink.add(digit, m)) return;
        i = m;  // at the word's end, or at the `.` after an integer
    }
}

// ---- strings ----

// `"(?:\\.|[^"\\])*"` (and the same with `'`) from the quote at p: the walk is forced (a
// backslash takes the escape, which needs a byte other than LF after it; any other byte but the
// quote is plain), and giving iterations back never lands on a quote, so the first quote the
// walk reaches ends the match. The walk fails at the end of the text or at a backslash before
// LF (or at the end). Returns the match end, or kStop with `failedAt` set.
template <char Q>
Size quotedAt(std::string_view s, Size p, Size& failedAt) {
    const Size n = s.size();
    Size i = p + 1;
    while (true) {
        i = findAny<Q, '\\', '\\'>(s, i);
        if (i == n) break;
        if (s[i] == Q) return i + 1;
        if (i + 1 == n || s[i + 1] == '\n') break;
        i += 2;
    }
    failedAt = i;
    return kStop;
}

// The next quote of the kinds that can still begin a string.
Size findQuote(std::string_view s, Size from, bool doubles, bool singles, bool backticks) {
    switch ((doubles ? 4 : 0) | (singles ? 2 : 0) | (backticks ? 1 : 0)) {
        case 7:
            return findAny<'"', '\'', '`'>(s, from);
        case 6:
            return findAny<'"', '\'', '\''>(s, from);
        case 5:
            return findAny<'"', '`', '`'>(s, from);
        case 3:
            return findAny<'\'', '`', '`'>(s, from);
        case 4:
            return findByte(s, from, '"');
        case 2:
            return findByte(s, from, '\'');
        case 1:
            return findByte(s, from, '`');
        default:
            return s.size();
    }
}

void scanStrings(std::string_view s, Sink& sink) {
    const Size n = s.size();
    // A quote walk that fails at f fails alike from every later quote before f: such a quote is
    // an escaped byte of the first walk, which the later walk joins right after it. Starts up to
    // these positions need no walk.
    Size doubleFailsTo = 0;
    Size singleFailsTo = 0;
    bool noBacktick = false;
    Size i = 0;
    while (true) {
        i = findQuote(s, i, doubleFailsTo < n, singleFailsTo < n, !noBacktick);
        if (i >= n) return;
        Size end = kStop;
        Size failedAt = 0;
        const char q = s[i];
        if (q == '"') {
            if (i >= doubleFailsTo) {
                end = quotedAt<'"'>(s, i, failedAt);
                if (end == kStop) doubleFailsTo = failedAt;
            }
        } else if (q == '\'') {
            if (i >= singleFailsTo) {
                end = quotedAt<'\''>(s, i, failedAt);
                if (end == kStop) singleFailsTo = failedAt;
            }
        } else if (!noBacktick) {  // `[^`]*`
            const Size close = findByte(s, i + 1, '`');
            if (close < n) {
                end = close + 1;
            } else {
                noBacktick = true;
            }
        }
        if (end == kStop) {
            ++i;
            continue;
        }
        if (!sink.add(i, end)) return;
        i = end;
    }
}

// ---- comments ----

// `(?m)(//[^\r\n]*|(?m:#.*$)|/\*[^*]*(?:\*+[^/*][^*]*)*\*+/|--[^\r\n]*)`: the alternatives
// begin with `/`, `#` and `-`. The block comment's body holds no `*/` and the closing stars
// take the rest, so it ends at the first `*/` that begins two bytes after the `/`, and without
// one there is no block comment. `.` and `$` stop at LF only (RE2), the classes at CR or LF.
void scanComments(std::string_view s, Sink& sink) {
    const Size n = s.size();
    NextOccurrence close("*/");
    Size i = 0;
    while (true) {
        i = findAny<'/', '#', '-'>(s, i);
        if (i >= n) return;
        Size end = kStop;
        const char c = s[i];
        const char next = i + 1 < n ? s[i + 1] : '\0';
        if (c == '/' && next == '/') {
            end = lineEnd(s, i + 2);
        } else if (c == '/' && next == '*') {
            const Size at = close.at(s, i + 2);
            if (at < n) end = at + 2;
        } else if (c == '#') {
            end = findByte(s, i + 1, '\n');
        } else if (c == '-' && next == '-') {
            end = lineEnd(s, i + 2);
        }
        if (end == kStop) {
            ++i;
            continue;
        }
        if (!sink.add(i, end)) return;
        i = end;
    }
}

// ---- markup ----

// `</?[A-Za-z][^<>]*?>|<!--[\s\S]*?-->` at each `<`: a tag needs a letter (after an optional
// `/`) and ends at the first `>` before any `<`; a comment ends at the first `-->` after the
// `<!--`.
void scanMarkup(std::string_view s, Sink& sink) {
    const Size n = s.size();
    NextOccurrence close("-->");
    Size i = 0;
    while (true) {
        i = findByte(s, i, '<');
        if (i >= n) return;
        Size end = kStop;
        Size name = i + 1;
        if (name < n && s[name] == '/') ++name;
        if (name < n && isLetter(s[name])) {
            const Size stop = findAny<'<', '>', '>'>(s, name + 1);
            if (stop < n && s[stop] == '>') end = stop + 1;
        }
        if (end == kStop && s.compare(i + 1, 3, "!--") == 0) {
            const Size at = close.at(s, i + 4);
            if (at < n) end = at + 3;
        }
        if (end == kStop) {
            ++i;
            continue;
        }
        if (!sink.add(i, end)) return;
        i = end;
    }
}

// ---- Markdown ----

// `(?m)^\s{0,3}#{1,6} [^\r\n]+|\*\*[^\r\n*]+\*\*|\[[^\]\r\n]+\]\([^\)]+\)|^\s*[-*+] \[[ xX]\] `
// A match begins at a line start, a `*` or a `[`. `\s` crosses line breaks: the white space
// after a line start may run over several lines. Both `^` alternatives need what follows the
// white space to be no white space, so only the whole run counts: a heading needs at most three
// white-space bytes and then the hashes; a task marker takes any run.
class MarkdownScanner {
public:
    explicit MarkdownScanner(std::string_view s) : s_(s), n_(s.size()) {}

    void run(Sink& sink) {
        Size p = 0;
        while (p < n_) {
            const Size end = matchAt(p);
            if (end != kStop) {
                if (!sink.add(p, end)) return;
                p = end;
                continue;
            }
            p = nextCandidate(p);
        }
    }

private:
    // The smallest position after p where a match may begin.
    Size nextCandidate(Size p) const {
        if (s_[p] == '\n') return p + 1;
        const Size q = findAny<'\n', '*', '['>(s_, p + 1);
        if (q < n_ && s_[q] == '\n') return q + 1;
        return q;
    }

    Size matchAt(Size p) {
        const bool lineStart = (p == 0 || s_[p - 1] == '\n') && kClass.lineLead[byteAt(s_, p)];
        if (lineStart) {
            const Size e = headingAt(p);
            if (e != kStop) return e;
        }
        if (s_[p] == '*') {
            const Size e = boldAt(p);
            if (e != kStop) return e;
        }
        if (s_[p] == '[') {
            const Size e = linkAt(p);
            if (e != kStop) return e;
        }
        if (lineStart) return taskAt(p);
        return kStop;
    }

    // The end of the white-space run that begins at or covers p.
    Size spaceEnd(Size p) {
        if (p < spaceFrom_ || p > spaceEnd_) {
            spaceFrom_ = p;
            spaceEnd_ = p;
            while (spaceEnd_ < n_ && kClass.space[byteAt(s_, spaceEnd_)]) ++spaceEnd_;
        }
        return spaceEnd_;
    }

    Size headingAt(Size p) {
        const Size h = spaceEnd(p);
        if (h - p > 3) return kStop;
        Size k = h;
        while (k < n_ && k - h < 7 && s_[k] == '#') ++k;
        if (k == h || k - h > 6) return kStop;
        if (k + 1 >= n_ || s_[k] != ' ' || s_[k + 1] == '\n' || s_[k + 1] == '\r') return kStop;
        return lineEnd(s_, k + 1);
    }

    Size boldAt(Size p) const {
        if (p + 1 >= n_ || s_[p + 1] != '*') return kStop;
        const Size r = findAny<'*', '\n', '\r'>(s_, p + 2);
        if (r == p + 2 || r + 1 >= n_ || s_[r] != '*' || s_[r + 1] != '*') return kStop;
        return r + 2;
    }

    Size linkAt(Size p) {
        // The text's end: the first `]`, CR or LF after the `[`; remembered, as a line of many
        // `[` asks for the same one again.
        if (!(textFrom_ <= p + 1 && p + 1 <= textEnd_)) {
            textFrom_ = p + 1;
            textEnd_ = findAny<']', '\n', '\r'>(s_, p + 1);
        }
        const Size r = textEnd_;
        if (r == p + 1 || r + 1 >= n_ || s_[r] != ']' || s_[r + 1] != '(') return kStop;
        const Size c = closeParen_.at(s_, r + 2);
        if (c >= n_ || c == r + 2) return kStop;
        return c + 1;
    }

    Size taskAt(Size p) {
        const Size h = spaceEnd(p);
        if (h + 6 > n_) return kStop;
        const char bullet = s_[h];
        const char mark = s_[h + 3];
        if ((bullet == '-' || bullet == '*' || bullet == '+') && s_[h + 1] == ' ' &&
            s_[h + 2] == '[' && (mark == ' ' || mark == 'x' || mark == 'X') && s_[h + 4] == ']' &&
            s_[h + 5] == ' ') {
            return h + 6;
        }
        return kStop;
    }

    std::string_view s_;
    Size n_;
    Size spaceFrom_ = 1;  // an empty, unknown run
    Size spaceEnd_ = 0;
    Size textFrom_ = 1;
    Size textEnd_ = 0;
    NextOccurrence closeParen_{")"};
};

constexpr TokenRule kMarkupSet[] = {{Pattern::Markup, Role::Markup},
                                    {Pattern::String, Role::MarkupString}};
constexpr TokenRule kMarkdownSet[] = {{Pattern::Markdown, Role::Markdown}};
constexpr TokenRule kCodeSet[] = {{Pattern::Keyword, Role::Keyword},
                                  {Pattern::Number, Role::Number},
                                  {Pattern::String, Role::String},
                                  {Pattern::Comment, Role::Comment}};

}  // namespace

const char* PatternText(Pattern p) {
    switch (p) {
        case Pattern::Keyword:
            return kKeywordPattern;
        case Pattern::Number:
            return kNumberPattern;
        case Pattern::String:
            return kStringPattern;
        case Pattern::Comment:
            return kCommentPattern;
        case Pattern::Markup:
            return kMarkupPattern;
        case Pattern::Markdown:
            return kMarkdownPattern;
    }
    return "";
}

std::span<const TokenRule> TokenSet(std::string_view language) {
    if (language == "Plain Text") return {};
    if (language == "HTML" || language == "XML") return kMarkupSet;
    if (language == "Markdown") return kMarkdownSet;
    return kCodeSet;
}

std::vector<Paint> TokenPaints(std::string_view language, std::string_view scan) {
    std::vector<Paint> out;
    const std::span<const TokenRule> set = TokenSet(language);
    out.reserve(set.size() * std::min(kMaxMatchesPerToken, scan.size() / 2 + 1));
    for (const TokenRule& t : set) {
        Sink sink(scan, t.role, out);
        switch (t.pattern) {
            case Pattern::Keyword:
                scanKeywords(scan, sink);
                break;
            case Pattern::Number:
                scanNumbers(scan, sink);
                break;
            case Pattern::String:
                scanStrings(scan, sink);
                break;
            case Pattern::Comment:
                scanComments(scan, sink);
                break;
            case Pattern::Markup:
                scanMarkup(scan, sink);
                break;
            case Pattern::Markdown:
                MarkdownScanner(scan).run(sink);
                break;
        }
    }
    return out;
}

}  // namespace tamsor::highlight
