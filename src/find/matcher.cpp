// Finding with options. Regular expressions are Boost.Regex (Perl/ECMAScript syntax) run over
// the UTF-16 text through an iterator that reads code points, with a traits class that
// classifies and folds code points by the editor's own Unicode tables. The effort is bounded
// twice: Boost gives up a search that visits more than BOOST_REGEX_MAX_STATE_COUNT states (its
// own bound, by throwing), and the iterator throws once an operation has run for kRegexTime
// (looked at every kTicks steps), which Boost unwinds like its own error.
#include "find/matcher.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::find {
namespace {

bool isHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

char32_t lower(char32_t cp) {
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp;
    return text::ToLower(cp);
}

using Clock = std::chrono::steady_clock;
constexpr auto kRegexTime = std::chrono::milliseconds(3000);
// Reading the clock at each step would cost more than the step itself, so the deadline may be
// overrun by up to this many steps.
constexpr std::uint32_t kTicks = 1u << 16;

// The time left to the regular-expression search of the operation in progress on this thread.
struct Budget {
    // Means something only while depth is above 0.
    Clock::time_point deadline;
    // The number of BudgetScope objects alive on this thread; only the change from 0 to 1 sets the
    // deadline.
    int depth = 0;
    std::uint32_t ticks = kTicks;
};
// One per thread, so searches running side by side do not share a deadline, and the iterators,
// which Boost copies freely, need not carry a pointer to it.
thread_local Budget budget;

// Not derived from std::exception, so only the catch (...) in Matcher::First takes it.
struct TimeUp {};

// Arms the budget for an operation (the outermost scope of nested ones).
class BudgetScope {
public:
    // First opens a scope of its own, but inside eachMatch, Last or FindNextWith it is a nested
    // one. All the matches of one count or replacement thus share a single three-second limit
    // instead of getting three seconds each.
    BudgetScope() {
        if (budget.depth++ == 0) {
            budget.deadline = Clock::now() + kRegexTime;
            budget.ticks = kTicks;
        }
    }
    // Runs during unwinding too, so depth is back at its old value after TimeUp.
    ~BudgetScope() { --budget.depth; }
    // A copy would lower depth twice for one raise.
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;
};

inline void tick() {
    if (--budget.ticks != 0) return;
    // Refilled before the throw: a counter left at 0 would wrap round at the next step and put off
    // the next look at the clock by some four billion steps.
    budget.ticks = kTicks;
    if (budget.depth > 0 && Clock::now() > budget.deadline) throw TimeUp{};
}

// Code points of UTF-16 text, every CR (the control's line break) read as LF; a lone surrogate
// reads as itself.
class CodePoints {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const char32_t*;
    using reference = char32_t;

    CodePoints() = default;
    // begin and end bound the whole text, not the part being searched; they let the pair tests
    // look at a neighbour without leaving the text.
    CodePoints(const char16_t* p, const char16_t* begin, const char16_t* end)
        : p_(p), begin_(begin), end_(end) {}

    char32_t operator*() const {
        const char16_t u = *p_;
        // Most units end here. CR read as LF lets the pattern's \n, ^ and $ work on the control's
        // line breaks; it is still one unit, so positions do not shift.
        if (u < 0xD800) return u == u'\r' ? U'\n' : u;
        if (isHigh(u) && p_ + 1 < end_ && isLow(p_[1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (p_[1] - 0xDC00);
        }
        return u;
    }
    CodePoints& operator++() {
        tick();
        // Must make the same choice as operator*: two units exactly where that reads a pair, one
        // for a lone surrogate.
        p_ += isHigh(*p_) && p_ + 1 < end_ && isLow(p_[1]) ? 2 : 1;
        return *this;
    }
    CodePoints operator++(int) {
        CodePoints old = *this;
        ++*this;
        return old;
    }
    // Boost only steps back where it knows there is a character.
    CodePoints& operator--() {
        tick();
        // Needs p_ above begin_, as there is no check here.
        --p_;
        if (isLow(*p_) && p_ > begin_ && isHigh(p_[-1])) --p_;
        return *this;
    }
    CodePoints operator--(int) {
        CodePoints old = *this;
        --*this;
        return old;
    }
    // Only the place is compared, so both iterators must come from the same text.
    friend bool operator==(const CodePoints& a, const CodePoints& b) { return a.p_ == b.p_; }
    // First turns Boost's iterators back into unit positions by subtracting the text's start from
    // this.
    const char16_t* base() const { return p_; }

private:
    const char16_t* p_ = nullptr;
    const char16_t* begin_ = nullptr;
    const char16_t* end_ = nullptr;
};

// The classes a pattern can name.
enum ClassBit : std::uint32_t {
    // A mask may join several bits, and isctype accepts a character that fits any one of them. 0
    // is kept free to mean an unknown class name.
    kAlpha = 1u << 0,
    kDigit = 1u << 1,
    kSpace = 1u << 2,
    kUpper = 1u << 3,
    kLower = 1u << 4,
    kPunct = 1u << 5,
    kXdigit = 1u << 6,
    kBlank = 1u << 7,
    kCntrl = 1u << 8,
    kGraph = 1u << 9,
    kPrint = 1u << 10,
    kWord = 1u << 11,
    kVertical = 1u << 12,
};

// LF to CR, NEL, and the Unicode line and paragraph separators.
bool isVertical(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}
bool isBlank(char32_t c) {
    return c == ' ' || c == '\t' || (c >= 0x80 && text::GetCategory(c) == text::Category::Zs);
}

// Boost's traits requirements for code points; Boost supplies the syntax table itself.
struct CodePointTraits {
    using char_type = char32_t;
    using size_type = std::size_t;
    using string_type = std::u32string;
    using locale_type = int;
    using char_class_type = std::uint32_t;

    static size_type length(const char_type* p) { return std::char_traits<char32_t>::length(p); }
    char_type translate(char_type c) const { return c; }
    // The same folding as in requiredPrefix and prefixFrom. If they differed, the prefix scan
    // could skip places where the expression would match.
    char_type translate_nocase(char_type c) const { return lower(c); }
    // The sort key is the code points themselves, so no locale has a say in the order.
    string_type transform(const char_type* a, const char_type* b) const {
        return string_type(a, b);
    }
    // The key for equivalence classes such as [[=a=]]: letter case is dropped, accents are kept.
    string_type transform_primary(const char_type* a, const char_type* b) const {
        string_type s;
        for (; a != b; ++a) s.push_back(lower(*a));
        return s;
    }
    // Boost asks here for \w, \d and the like as well as for [[:alpha:]], which is why the table
    // has one-letter names. A result of 0 makes Boost report an unknown class.
    char_class_type lookup_classname(const char_type* a, const char_type* b) const {
        std::string name;
        for (; a != b; ++a) {
            // Every name in the table is ASCII, so the cast to char below loses nothing.
            if (*a >= 0x80) return 0;
            const char c = static_cast<char>(*a);
            name.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
        }
        static const struct {
            const char* name;
            std::uint32_t bits;
        } table[] = {
            {"alnum", kAlpha | kDigit},
            {"alpha", kAlpha},
            {"blank", kBlank},
            {"cntrl", kCntrl},
            {"d", kDigit},
            {"digit", kDigit},
            {"graph", kGraph},
            {"h", kBlank},
            {"l", kLower},
            {"lower", kLower},
            {"print", kPrint},
            {"punct", kPunct},
            {"s", kSpace},
            {"space", kSpace},
            {"u", kUpper},
            {"upper", kUpper},
            {"v", kVertical},
            {"w", kWord},
            {"word", kWord},
            {"xdigit", kXdigit},
        };
        for (const auto& e : table) {
            if (name == e.name) return e.bits;
        }
        return 0;
    }
    string_type lookup_collatename(const char_type* a, const char_type* b) const {
        // A single character in [. .] stands for itself; the empty result for a longer name tells
        // Boost there is none.
        if (b - a == 1) return string_type(a, b);
        return {};
    }
    bool isctype(char_type c, char_class_type m) const {
        // The same test as wordBounded uses, so \w and whole-word search agree on what a word is.
        if ((m & kWord) && IsWordChar(c)) return true;
        if ((m & kAlpha) && text::IsLetter(c)) return true;
        if ((m & kDigit) && text::IsDigit(c)) return true;
        // The line breaks are added so that each of them counts as a space, whatever IsSpace says
        // of it.
        if ((m & kSpace) && (text::IsSpace(c) || isVertical(c))) return true;
        // Upper and lower case are told by the mappings, not by category: a character without a
        // case mapping, such as a kana, is neither.
        if ((m & kUpper) && text::ToLower(c) != c) return true;
        if ((m & kLower) && text::ToUpper(c) != c) return true;
        if ((m & kPunct) && (text::IsPunct(c) || text::IsSymbol(c))) return true;
        if ((m & kXdigit) &&
            ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return true;
        }
        if ((m & kBlank) && isBlank(c)) return true;
        if ((m & kCntrl) && (c < 0x20 || (c >= 0x7F && c < 0xA0))) return true;
        if ((m & kGraph) && text::IsPrint(c) && !text::IsSpace(c)) return true;
        if ((m & kPrint) && text::IsPrint(c)) return true;
        if ((m & kVertical) && isVertical(c)) return true;
        return false;
    }
    int value(char_type c, int radix) const {
        int v = -1;
        if (c >= '0' && c <= '9') v = static_cast<int>(c - '0');
        if (c >= 'a' && c <= 'f') v = static_cast<int>(c - 'a') + 10;
        if (c >= 'A' && c <= 'F') v = static_cast<int>(c - 'A') + 10;
        // '9' in an octal number gives -1, since 9 is not below 8; so does any character that is
        // no digit, as v is then still -1.
        return v < radix ? v : -1;
    }
    locale_type imbue(locale_type l) { return l; }
    locale_type getloc() const { return 0; }
};

using Regex = boost::basic_regex<char32_t, CodePointTraits>;

std::string regexErrorText(boost::regex_constants::error_type code) {
    namespace rc = boost::regex_constants;
    // The general text, for codes without a case below; the constructor also asks for it with
    // error_bad_pattern.
    const char* what = "パターンが正しくありません";
    switch (code) {
        case rc::error_collate:
            what = "照合要素の名前が正しくありません";
            break;
        case rc::error_ctype:
            what = "文字クラスの名前が正しくありません";
            break;
        case rc::error_escape:
            what = "\\ の後が正しくありません";
            break;
        case rc::error_backref:
            what = "後方参照の番号に当たるグループがありません";
            break;
        case rc::error_brack:
            what = "[ と ] の対応がとれていません";
            break;
        case rc::error_paren:
            what = "( と ) の対応がとれていません";
            break;
        case rc::error_brace:
            what = "{ と } の対応がとれていません";
            break;
        case rc::error_badbrace:
            what = "{ } の中の回数が正しくありません";
            break;
        case rc::error_range:
            what = "文字の範囲が正しくありません";
            break;
        case rc::error_space:
            what = "メモリーが足りません";
            break;
        case rc::error_badrepeat:
            what = "繰り返す対象がありません";
            break;
        case rc::error_complexity:
        case rc::error_stack:
            what = "パターンが複雑すぎます";
            break;
        case rc::error_perl_extension:
            what = "(? の後が正しくありません";
            break;
        case rc::error_empty:
            what = "パターンが空です";
            break;
        default:
            break;
    }
    return std::string("正規表現の誤り: ") + what;
}

std::u32string codePoints(std::u16string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const text::Decoded d = text::DecodeUtf16(s, i);
        // Needle has turned the pattern's line breaks into CR while CodePoints reads those of the
        // text as LF; without this a line break typed into the pattern would not match.
        out.push_back(d.cp == U'\r' ? U'\n' : d.cp);
        i += d.len;
    }
    return out;
}

char32_t cpBefore(std::u16string_view s, std::size_t p) {
    // 0 is no word character, so the start of the text counts as a word boundary.
    if (p == 0) return 0;
    if (isLow(s[p - 1]) && p >= 2 && isHigh(s[p - 2])) {
        return text::DecodeUtf16(s, p - 2).cp;
    }
    return s[p - 1];
}

std::size_t cpLength(std::u16string_view s, std::size_t p) {
    // At the very end of the text this gives 1 without reading a unit, which eachMatch uses to
    // step past the end after an empty match there.
    return p + 1 < s.size() && isHigh(s[p]) && isLow(s[p + 1]) ? 2 : 1;
}

// Whether a BMP unit's simple lower case is ASCII (ASCII itself, KELVIN SIGN, ...): a literal
// that starts with an ASCII character skips every other unit without decoding it.
const std::vector<bool>& lowersToAscii() {
    // Filled at the first call, which the language makes safe between threads, and kept for the
    // life of the program.
    static const std::vector<bool> table = [] {
        std::vector<bool> t(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) t[c] = lower(c) < 0x80;
        return t;
    }();
    return table;
}

// The plain characters a pattern starts with that every match must start with: ASCII letters,
// digits, spaces and underscores up to the first other character, stopping before one a
// quantifier makes optional or repeats ('*', '?', '{') and after one '+' repeats. A pattern
// with an alternative anywhere has none.
std::u16string requiredPrefix(std::u32string_view p, bool fold) {
    std::u16string out;
    // A '|' counts even when escaped or inside brackets. Giving up the prefix costs only speed; a
    // wrong prefix would lose matches.
    if (p.find(U'|') != std::u32string_view::npos) return out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == ' ' || c == '_';
        if (!plain) break;
        const char32_t next = i + 1 < p.size() ? p[i + 1] : 0;
        // The character may be absent from a match ("colou?r" gives "colo"), and '{' may begin a
        // count that allows zero.
        if (next == '*' || next == '?' || next == '{') break;
        out.push_back(static_cast<char16_t>(fold ? lower(c) : c));
        // One is required, but how many follow is open, so nothing after it has a fixed place:
        // "ab+c" gives "ab".
        if (next == '+') break;
    }
    return out;
}

// The units that can start a match of a character: the character's own first unit when letter
// case counts; else every BMP unit that folds to it. At most four (fewer are repeated to fill);
// none when there are more or the character is astral with letter case ignored.
int startUnitsOf(char32_t c, bool matchCase, std::array<char16_t, 4>& out) {
    std::vector<char16_t> units;
    if (matchCase) {
        // For U+1F600 this is 0xD800 + (0xF600 >> 10) = 0xD83D.
        units.push_back(c < 0x10000 ? static_cast<char16_t>(c)
                                    : static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    } else {
        // The caller must then do without the quick scan; First has a slower loop for a count of
        // 0.
        if (c >= 0x10000) return 0;
        const std::vector<char32_t>& lowerOf = text::BmpLowerTable();
        // c must already be lower-cased. All 65536 units are looked at, but only once for each
        // Matcher.
        for (char32_t u = 0; u < 0x10000; ++u) {
            if (lowerOf[u] == c && !(u >= 0xD800 && u <= 0xDFFF)) {
                units.push_back(static_cast<char16_t>(u));
            }
        }
    }
    if (units.empty() || units.size() > out.size()) return 0;
    // The last unit is repeated so that nextStart can compare with four units every time and need
    // not know the count.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = units[std::min(i, units.size() - 1)];
    return static_cast<int>(units.size());
}

std::size_t pairStart(std::u16string_view s, std::size_t p) {
    // First uses this so that a search asked to start between the halves of a pair starts at the
    // whole character, one unit earlier.
    return p > 0 && p < s.size() && isLow(s[p]) && isHigh(s[p - 1]) ? p - 1 : p;
}

}  // namespace

bool IsWordChar(char32_t cp) {
    if (cp < 0x80) {
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
               cp == '_';
    }
    // Category Pc holds the other connectors like "_", such as its full-width form.
    return text::IsLetter(cp) || text::IsMark(cp) || text::IsNumber(cp) ||
           text::GetCategory(cp) == text::Category::Pc;
}

struct Matcher::Regex {
    find::Regex re;
};

Matcher::Matcher(std::u16string_view searchText, Options options)
    : options_(options), needle_(Needle(searchText)) {
    // Leaves the matcher without a usable needle, which valid() reports.
    if (needle_.empty()) return;
    if (!options_.regex) {
        for (std::size_t i = 0; i < needle_.size();) {
            const text::Decoded d = text::DecodeUtf16(needle_, i);
            // Folding the needle once here leaves literalAt only the text side to fold. With
            // matchCase the characters are kept as they are, in spite of the member's name.
            folded_.push_back(options_.matchCase ? d.cp : lower(d.cp));
            i += d.len;
        }
        startCount_ = startUnitsOf(folded_[0], options_.matchCase, startUnits_);
        return;
    }
    namespace rc = boost::regex_constants;
    // no_mod_s keeps '.' from matching a line break.
    const auto flags = boost::regex::ECMAScript | boost::regex::no_mod_s |
                       (options_.matchCase ? boost::regex::normal : boost::regex::icase);
    const std::u32string pattern = codePoints(needle_);
    auto compiled = std::make_unique<Regex>();
    try {
        // The pattern must compile by itself before it is wrapped: "a)(b" is wrong alone, but
        // inside the wrapper it would become "(?:a)(b)" and pass.
        compiled->re.assign(pattern, flags);
        if (options_.wholeWord) {
            // The group keeps both boundaries around every alternative of "a|b", and since it does
            // not capture, $1 to $9 still mean the user's own groups.
            compiled->re.assign(U"(?<!\\w)(?:" + pattern + U")(?!\\w)", flags);
        }
    } catch (const boost::regex_error& e) {
        // A bad pattern is not thrown to the caller: regex_ stays null, valid() is false and
        // error_ holds the text to show.
        error_ = regexErrorText(e.code());
        return;
    } catch (const std::exception&) {
        error_ = regexErrorText(rc::error_bad_pattern);
        return;
    }
    regex_ = std::move(compiled);
    // Taken from the pattern without the wrapper; the whole-word look-arounds take up no
    // characters, so a match still starts with this prefix.
    prefix_ = requiredPrefix(pattern, !options_.matchCase);
    if (!prefix_.empty()) startCount_ = startUnitsOf(prefix_[0], options_.matchCase, startUnits_);
}

// Gives only a place where a match could start: the caller still has to compare the rest and rule
// out the middle of a pair.
std::size_t Matcher::nextStart(std::u16string_view h, std::size_t p) const {
    const char16_t* d = h.data();
    const std::size_t n = h.size();
    const char16_t a = startUnits_[0], b = startUnits_[1], c = startUnits_[2], e = startUnits_[3];
#if defined(__SSE2__)
    // Eight units a step: compare with the four units at once.
    const __m128i va = _mm_set1_epi16(static_cast<short>(a));
    const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
    const __m128i vc = _mm_set1_epi16(static_cast<short>(c));
    const __m128i ve = _mm_set1_epi16(static_cast<short>(e));
    // Goes on only while eight whole units are left, so the load stays inside the text; it is an
    // unaligned load, so p may be anywhere.
    for (; p + 8 <= n; p += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(x, vb)),
                         _mm_or_si128(_mm_cmpeq_epi16(x, vc), _mm_cmpeq_epi16(x, ve)));
        if (const int mask = _mm_movemask_epi8(hit); mask != 0) {
            // The mask has two bits for each unit, hence the halving: a first hit in the third
            // unit gives lowest bit 4, and 4 / 2 = 2.
            return p + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)) / 2);
        }
    }
#endif
    // The last seven units at most, or the whole text where there is no SSE2.
    for (; p < n; ++p) {
        const char16_t u = d[p];
        if (u == a || u == b || u == c || u == e) return p;
    }
    return std::u16string_view::npos;
}

std::size_t Matcher::prefixFrom(std::u16string_view h, std::size_t p) const {
    const std::size_t n = prefix_.size();
    if (options_.matchCase) {
        const std::size_t at = h.find(prefix_, p);
        return at;
    }
    // Letter case ignored as the expression ignores it: a unit whose simple lower case is the
    // prefix's character (KELVIN SIGN is a 'k').
    const std::vector<bool>& toAscii = lowersToAscii();
    // The table is asked before the folding, so most non-ASCII units are turned away by a single
    // lookup.
    const auto same = [&](char16_t u, char16_t want) {
        return u < 0x80 ? lower(u) == want : toAscii[u] && lower(u) == want;
    };
    const char16_t first = prefix_[0];
    const char16_t upper = first >= 'a' && first <= 'z' ? first - ('a' - 'A') : first;
    for (; p + n <= h.size(); ++p) {
        if (startCount_ > 0 && (p = nextStart(h, p)) == std::u16string_view::npos) break;
        const char16_t u = h[p];
        // An ASCII unit can only be the letter in one of its two cases, so it needs no folding;
        // the fuller test is left to the other units.
        if (u != first && u != upper && (u < 0x80 || !same(u, first))) continue;
        std::size_t k = 1;
        while (k < n && same(h[p + k], prefix_[k])) ++k;
        if (k == n) return p;
    }
    return std::u16string_view::npos;
}

Matcher::~Matcher() = default;
Matcher::Matcher(Matcher&&) noexcept = default;
Matcher& Matcher::operator=(Matcher&&) noexcept = default;

bool Matcher::valid() const {
    // An expression that did not compile has left regex_ null. Without the regex option a needle
    // that is not empty is enough.
    return !needle_.empty() && (options_.regex ? regex_ != nullptr : true);
}

// Gives the end of the match that starts at p, or -1. p must not be inside a surrogate pair; the
// callers step over such places.
Pos16 Matcher::literalAt(std::u16string_view h, std::size_t p) const {
    std::size_t i = p;
    for (char32_t want : folded_) {
        if (i >= h.size()) return -1;
        const char16_t u = h[i];
        if (u < 0x80) {
            if ((options_.matchCase ? u : lower(u)) != want) return -1;
            ++i;
            continue;
        }
        const text::Decoded d = text::DecodeUtf16(h, i);
        if ((options_.matchCase ? d.cp : lower(d.cp)) != want) return -1;
        i += d.len;
    }
    return static_cast<Pos16>(i);
}

bool Matcher::wordBounded(std::u16string_view h, Pos16 start, Pos16 end) const {
    if (!options_.wholeWord) return true;
    const auto s = static_cast<std::size_t>(start), e = static_cast<std::size_t>(end);
    // Both neighbours are judged by whole code points. "cat" is refused in "concat" because of the
    // n before it, while the start and end of the text always pass. Expressions get the same rule
    // from the wrapper made in the constructor.
    if (s > 0 && IsWordChar(cpBefore(h, s))) return false;
    if (e < h.size() && IsWordChar(text::DecodeUtf16(h, e).cp)) return false;
    return true;
}

Outcome Matcher::First(std::u16string_view h, Pos16 from, Groups& out) const {
    if (!valid()) return Outcome::None;
    const auto size = static_cast<Pos16>(h.size());
    from = std::clamp<Pos16>(from, 0, size);
    std::size_t p = pairStart(h, static_cast<std::size_t>(from));
    if (regex_) {
        const char16_t* b = h.data();
        const char16_t* e = h.data() + h.size();
        boost::match_results<CodePoints> m;
        try {
            const BudgetScope scope;
            // With a required prefix, the expression is tried only where the prefix stands,
            // anchored there; without, it searches on its own.
            for (;; ++p) {
                // Finds only a place where the prefix stands. If the expression fails there, the
                // loop goes on one unit later and looks for the next.
                if (!prefix_.empty() && (p = prefixFrom(h, p)) == std::u16string_view::npos) {
                    return Outcome::None;
                }
                const auto flags = prefix_.empty() ? boost::match_default
                                                   : boost::match_default | boost::match_continuous;
                // The last argument is the start of the whole text: it lets look-behinds, ^ and \b
                // see what comes before p. Without it each attempt would look like the start of
                // the text.
                if (boost::regex_search(CodePoints(b + p, b, e), CodePoints(e, b, e), m, regex_->re,
                                        flags, CodePoints(b, b, e))) {
                    break;
                }
                if (prefix_.empty()) return Outcome::None;
            }
        } catch (...) {
            // Boost's complexity or memory bound, or the time bound.
            return Outcome::TooComplex;
        }
        // out is changed only when there is a match. A group that took no part stays at -1, which
        // appendTemplate checks for; group 0 is the whole match.
        out.group.assign(m.size(), Match{-1, -1});
        for (std::size_t i = 0; i < m.size(); ++i) {
            if (!m[i].matched) continue;
            out.group[i] = Match{static_cast<Pos16>(m[i].first.base() - b),
                                 static_cast<Pos16>(m[i].second.base() - b)};
        }
        return Outcome::Found;
    }
    if (startCount_ > 0) {
        // Only where a unit that can start the needle stands.
        for (; (p = nextStart(h, p)) != std::u16string_view::npos; ++p) {
            if (isLow(h[p]) && p > 0 && isHigh(h[p - 1])) continue;
            const Pos16 end = literalAt(h, p);
            // A refused candidate does not end the search, as a later place may still stand as a
            // whole word.
            if (end < 0 || !wordBounded(h, static_cast<Pos16>(p), end)) continue;
            out.group.assign(1, Match{static_cast<Pos16>(p), end});
            return Outcome::Found;
        }
        return Outcome::None;
    }
    // Reached when startUnitsOf gave no units: an astral first character with case ignored, or one
    // that more than four units fold to.
    const bool asciiFirst = folded_[0] < 0x80;
    const char32_t first = folded_[0];
    const std::vector<bool>& toAscii = lowersToAscii();
    for (; p < h.size(); ++p) {
        const char16_t u = h[p];
        if (u < 0x80) {
            if (asciiFirst && (options_.matchCase ? u : lower(u)) != first) continue;
        } else if (asciiFirst && (options_.matchCase || !toAscii[u])) {
            continue;  // no unit of a non-ASCII character starts an ASCII match
        } else if (isLow(u) && p > 0 && isHigh(h[p - 1])) {
            continue;
        }
        const Pos16 end = literalAt(h, p);
        if (end < 0 || !wordBounded(h, static_cast<Pos16>(p), end)) continue;
        out.group.assign(1, Match{static_cast<Pos16>(p), end});
        return Outcome::Found;
    }
    return Outcome::None;
}

Outcome Matcher::Last(std::u16string_view h, Pos16 from, Groups& out) const {
    if (!valid()) return Outcome::None;
    from = std::clamp<Pos16>(from, 0, static_cast<Pos16>(h.size()));
    if (!regex_) {
        // Going down from `from`, the first hit is the nearest one. A match that begins before
        // `from` but reaches past it is refused below.
        for (std::size_t p = static_cast<std::size_t>(from); p-- > 0;) {
            if (isLow(h[p]) && p > 0 && isHigh(h[p - 1])) continue;
            const Pos16 end = literalAt(h, p);
            if (end < 0 || end > from || !wordBounded(h, static_cast<Pos16>(p), end)) continue;
            out.group.assign(1, Match{static_cast<Pos16>(p), end});
            return Outcome::Found;
        }
        return Outcome::None;
    }
    // A regular expression only runs forwards: every match start before `from` is tried in
    // turn (each search starting one character after the previous match's start), keeping the
    // last that ends in time.
    bool found = false;
    Groups m;
    // Covers all the calls of First below, so the walk as a whole is limited in time.
    const BudgetScope scope;
    for (Pos16 p = 0; p < from;) {
        const Outcome r = First(h, p, m);
        if (r == Outcome::TooComplex) return r;
        if (r == Outcome::None || m.group[0].start >= from) break;
        // A match that reaches past `from` is dropped, but the walk goes on, since a later start
        // may give a shorter one.
        if (m.group[0].end <= from) {
            out = m;
            found = true;
        }
        // Steps from the start, not the end, so overlapping matches are tried too: a+ in "aaa"
        // from 3 meets [0,3), [1,3) and [2,3) and gives the last.
        p = m.group[0].start +
            static_cast<Pos16>(cpLength(h, static_cast<std::size_t>(m.group[0].start)));
    }
    return found ? Outcome::Found : Outcome::None;
}

std::string TooComplexMessage() {
    return "正規表現の照合が複雑すぎるため、検索を中止しました";
}

namespace {

/// Appends the replacement `with` (already in the control's form) for the match `m`: as it is,
/// or with $1 … $9, $& and $$ expanded when `regex`.
void appendTemplate(std::u16string& out, std::u16string_view text, const Groups& m,
                    std::u16string_view with, bool regex) {
    if (!regex) {
        out += with;
        return;
    }
    const auto group = [&](std::size_t i) {
        // A group that the pattern lacks or that took no part in the match puts in nothing.
        if (i >= m.group.size() || m.group[i].start < 0) return;
        const Match g = m.group[i];
        out.append(text.substr(static_cast<std::size_t>(g.start),
                               static_cast<std::size_t>(g.end - g.start)));
    };
    for (std::size_t i = 0; i < with.size(); ++i) {
        const char16_t c = with[i];
        // A '$' at the very end has nothing to name and stays as it is.
        if (c != u'$' || i + 1 >= with.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t n = with[i + 1];
        if (n >= u'1' && n <= u'9') {
            // Only one digit is read: "$12" is group 1 followed by a 2.
            group(static_cast<std::size_t>(n - u'0'));
            ++i;
        } else if (n == u'&') {
            group(0);
            ++i;
        } else if (n == u'$') {
            out.push_back(u'$');
            ++i;
        } else {
            // Only the '$' is written; the character after it gets its own turn, so "$x" and "$0"
            // come out unchanged.
            out.push_back(c);
        }
    }
}

}  // namespace

std::u16string ExpandTemplate(std::u16string_view text, const Groups& m,
                              std::u16string_view replacement, bool regex) {
    std::u16string out;
    appendTemplate(out, text, m, Needle(replacement), regex);
    return out;
}

namespace {

// Walks the non-overlapping matches left to right; `visit` returns false to stop.
template <class Visit>
Outcome eachMatch(const Matcher& m, std::u16string_view h, Visit&& visit) {
    Groups g;
    const BudgetScope scope;
    for (std::size_t p = 0; p <= h.size();) {
        const Outcome r = m.First(h, static_cast<Pos16>(p), g);
        // No further match is the normal end and also gives Found, so a caller must tell "none" by
        // what its visitor counted.
        if (r != Outcome::Found) return r == Outcome::TooComplex ? r : Outcome::Found;
        if (!visit(g)) return Outcome::Found;
        const auto s = static_cast<std::size_t>(g.group[0].start);
        const auto e = static_cast<std::size_t>(g.group[0].end);
        // After an empty match one whole character is passed, or the same place would match for
        // ever. a* in "ab" gives [0,1), [1,1) and [2,2).
        p = e > s ? e : s + cpLength(h, s);
    }
    return Outcome::Found;
}

}  // namespace

Count CountMatches(const Matcher& m, std::u16string_view text, port::Selection selection,
                   int bound) {
    Count c;
    if (!m.valid()) {
        c.invalid = true;
        return c;
    }
    const Outcome r = eachMatch(m, text, [&](const Groups& g) {
        // Tested before counting: the total is capped only when there is one match more than
        // bound, not when there are exactly that many.
        if (c.total == bound) {
            c.capped = true;
            return false;
        }
        ++c.total;
        // The rank, from 1, of the match that is exactly the selection. A selected match beyond
        // the bound gets none, as the walk has stopped by then.
        if (g.group[0].start == selection.start() && g.group[0].end == selection.end()) {
            c.current = c.total;
        }
        return true;
    });
    c.tooComplex = r == Outcome::TooComplex;
    return c;
}

std::string CountLabel(const Count& c, int bound) {
    if (c.invalid) return {};
    if (c.tooComplex) return TooComplexMessage();
    // With a bound of 1000, the third match selected and more than 1000 matches, the label reads
    // "3 / 1000+".
    const std::string total = c.capped ? std::to_string(bound) + "+" : std::to_string(c.total);
    if (c.current > 0) return std::to_string(c.current) + " / " + total;
    return total + "件";
}

Outcome FindNextWith(port::TextPort& port, const Matcher& m, bool backward) {
    if (!m.valid()) return Outcome::None;
    const std::u16string text = port.Text();
    const port::Selection sel = port.GetSelection();
    Groups g;
    Outcome r;
    // The first search, the step off an empty match and the wrap-around share one time limit.
    const BudgetScope scope;
    if (!backward) {
        r = m.First(text, sel.end(), g);
        if (r == Outcome::Found && sel.empty() && g.group[0].start == sel.end() &&
            g.group[0].end == sel.end()) {
            // The empty match the caret already stands on: move on.
            const auto next = static_cast<Pos16>(
                sel.end() + (static_cast<std::size_t>(sel.end()) < text.size()
                                 ? cpLength(text, static_cast<std::size_t>(sel.end()))
                                 : 1));
            // With the caret at the end, next is one past the text; None then leads to the
            // wrap-around below.
            r = next <= static_cast<Pos16>(text.size()) ? m.First(text, next, g) : Outcome::None;
        }
        // Wraps only when nothing was found; TooComplex goes back to the caller, as a second
        // search would meet the same pattern.
        if (r == Outcome::None) r = m.First(text, 0, g);
    } else {
        r = m.Last(text, sel.start(), g);
        if (r == Outcome::None) r = m.Last(text, static_cast<Pos16>(text.size()), g);
    }
    // The selection is left alone unless there is a match.
    if (r == Outcome::Found) port.Select(g.group[0].start, g.group[0].end);
    return r;
}

Outcome ReplaceSelectionWith(port::TextPort& port, const Matcher& m,
                             std::u16string_view replacement) {
    if (!m.valid()) return Outcome::None;
    const port::Selection sel = port.GetSelection();
    const std::u16string text = port.Text();
    Groups g;
    // Searched in the whole text and not in the selected part alone, so look-arounds and the
    // whole-word test see the neighbours. The selection is replaced only if the match has exactly
    // its ends.
    const Outcome r = m.First(text, sel.start(), g);
    if (r == Outcome::TooComplex) return r;
    if (r == Outcome::Found && g.group[0].start == sel.start() && g.group[0].end == sel.end()) {
        port.Replace(sel.start(), sel.end(),
                     ExpandTemplate(text, g, replacement, m.options().regex));
    }
    // Reads the text and the selection from the port again, since the positions above are out of
    // date after a replacement.
    return FindNextWith(port, m, false);
}

ReplaceAllResult ReplaceAllWith(port::TextPort& port, const Matcher& m,
                                std::u16string_view replacement) {
    ReplaceAllResult result;
    if (!m.valid()) return result;
    const std::u16string text = port.Text();
    const port::Selection sel = port.GetSelection();
    std::u16string out;
    // out holds only the text from the first match on; copied is where the part of the old text
    // already dealt with ends.
    std::size_t first = std::u16string::npos, copied = 0;
    Pos16 anchor = sel.anchor, caret = sel.caret;
    const std::u16string with = Needle(replacement);
    // pos is always the old position, while `which` gathers the shifts of match after match; this
    // is right because the matches come from left to right.
    const auto mapped = [](Pos16 pos, const Match& mt, std::size_t withLength, Pos16& which) {
        // A position after the match moves by the change in length; inside it, to its start.
        if (pos >= mt.end && mt.end > mt.start) {
            // For a match [4, 7) replaced by two units, a caret at 10 moves by 2 - 3 to 9.
            which += static_cast<Pos16>(withLength) - (mt.end - mt.start);
        } else if (pos >= mt.end && pos > mt.start) {
            // An empty match only inserts, so a position after it moves by the full length, and
            // one exactly at it stays before the new text.
            which += static_cast<Pos16>(withLength);
        } else if (pos > mt.start) {
            // Later matches start after pos, so this is the last change made to it.
            which += mt.start - pos;
        }
    };
    Pos16 newAnchor = anchor, newCaret = caret;
    const Outcome r = eachMatch(m, text, [&](const Groups& g) {
        const Match mt = g.group[0];
        const auto s = static_cast<std::size_t>(mt.start);
        if (first == std::u16string::npos) {
            first = s;
            copied = s;
            // Sized once for a result about as long as the rest of the text.
            out.reserve(text.size() - s + (text.size() - s) / 8 + 64);
        }
        out.append(text, copied, s - copied);
        const std::size_t before = out.size();
        appendTemplate(out, text, g, with, m.options().regex);
        // Measured anew for each match, since $1 and the like make replacements of different
        // lengths.
        const std::size_t withLength = out.size() - before;
        copied = static_cast<std::size_t>(mt.end);
        mapped(anchor, mt, withLength, newAnchor);
        mapped(caret, mt, withLength, newCaret);
        ++result.count;
        return true;
    });
    // The port has not been touched yet, so giving up halfway leaves the text as it was.
    if (r == Outcome::TooComplex) return ReplaceAllResult{0, true};
    if (result.count == 0) return result;
    {
        port::UndoGroup group(port);
        // One edit from the first match to the end of the last; the text on either side is not
        // rewritten.
        port.Replace(static_cast<Pos16>(first), static_cast<Pos16>(copied), out);
    }
    // After the edit, because the new positions count in the new text.
    port.Select(newAnchor, newCaret);
    return result;
}

namespace {

// Digits, ASCII or full-width, as a number that saturates.
std::optional<int> number(std::u32string_view s) {
    if (s.empty()) return std::nullopt;
    long long v = 0;
    for (char32_t c : s) {
        int d;
        if (c >= U'0' && c <= U'9') {
            d = static_cast<int>(c - U'0');
        } else if (c >= U'０' && c <= U'９') {
            d = static_cast<int>(c - U'０');
        } else {
            return std::nullopt;
        }
        // Limited after every digit, so v * 10 + d stays far inside long long however many digits
        // are typed.
        v = std::min<long long>(v * 10 + d, INT_MAX);
    }
    return static_cast<int>(v);
}

}  // namespace

std::optional<LineColumn> ParseGoToLine(std::string_view utf8) {
    std::u32string s;
    for (std::size_t i = 0; i < utf8.size();) {
        const text::Decoded d = text::DecodeUtf8(utf8, i);
        if (d.cp != U' ' && d.cp != U'\t' && d.cp != U'\u3000') s.push_back(d.cp);
        i += d.len ? d.len : 1;
    }
    const std::size_t colon = s.find_first_of(U":：");
    const std::optional<int> line = number(std::u32string_view(s).substr(0, colon));
    if (!line) return std::nullopt;
    // Lines count from 1, so 0 is taken as 1.
    LineColumn where{std::max(*line, 1), 1};
    if (colon != std::u32string::npos) {
        const std::optional<int> column = number(std::u32string_view(s).substr(colon + 1));
        // "12:" is refused as a whole, as the empty part after the colon is no number.
        if (!column) return std::nullopt;
        where.column = std::max(*column, 1);
    }
    return where;
}

Pos16 GoToLinePosition(std::u16string_view text, LineColumn where) {
    std::size_t p = 0;
    for (int line = 1; line < where.line; ++line) {
        const std::size_t cr = text.find(u'\r', p);
        // With fewer lines than asked for, p stays at the start of the last one.
        if (cr == std::u16string_view::npos) break;
        p = cr + 1;
    }
    // Columns are counted in code points, as in Hit, and a column past the end of the line stops
    // at its CR or at the end of the text.
    for (int column = 1; column < where.column && p < text.size() && text[p] != u'\r'; ++column) {
        p += cpLength(text, p);
    }
    return static_cast<Pos16>(p);
}

}  // namespace tamsor::find
