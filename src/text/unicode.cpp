// Lookups in the generated Unicode tables.
#include "text/unicode.h"

#include <algorithm>

#include "text/unicode_tables.h"

namespace tamsor::text {

namespace {

using unicode_tables::CaseMapping;
using unicode_tables::Range;

// The ranges must be sorted and must not overlap. The search finds the first range starting above
// cp, so only the one before it can hold cp.
const Range* FindRange(std::span<const Range> table, char32_t cp) {
    auto it = std::upper_bound(table.begin(), table.end(), cp,
                               [](char32_t c, const Range& r) { return c < r.lo; });
    // cp lies below the first range, so there is no earlier range to step back to.
    if (it == table.begin()) return nullptr;
    --it;
    return cp <= it->hi ? &*it : nullptr;
}

// Binary search needs the table sorted by from; a code point without an entry comes back
// unchanged.
char32_t MapCase(std::span<const CaseMapping> table, char32_t cp) {
    auto it = std::lower_bound(table.begin(), table.end(), cp,
                               [](const CaseMapping& m, char32_t c) { return m.from < c; });
    return it != table.end() && it->from == cp ? it->to : cp;
}

}  // namespace

Category GetCategory(char32_t cp) {
    // ASCII is read straight from its array, without a range search.
    if (cp < 0x80) return static_cast<Category>(unicode_tables::kAsciiCategory[cp]);
    const auto* r = FindRange(unicode_tables::kCategories, cp);
    return r ? static_cast<Category>(r->value) : Category::Cn;
}

Script GetScript(char32_t cp) {
    const auto* r = FindRange(unicode_tables::kScripts, cp);
    return r ? static_cast<Script>(r->value) : Script::Other;
}

bool IsLetter(char32_t cp) {
    // Relies on the enum order: Lu to Lo are its first five values. The other class tests likewise
    // need their categories kept adjacent.
    return GetCategory(cp) <= Category::Lo;
}
bool IsMark(char32_t cp) {
    const Category c = GetCategory(cp);
    return c >= Category::Mn && c <= Category::Me;
}
bool IsNumber(char32_t cp) {
    const Category c = GetCategory(cp);
    return c >= Category::Nd && c <= Category::No;
}
bool IsDigit(char32_t cp) {
    return GetCategory(cp) == Category::Nd;
}
bool IsPunct(char32_t cp) {
    const Category c = GetCategory(cp);
    return c >= Category::Pc && c <= Category::Po;
}
bool IsSymbol(char32_t cp) {
    const Category c = GetCategory(cp);
    return c >= Category::Sm && c <= Category::So;
}
bool IsSpace(char32_t cp) {
    return FindRange(unicode_tables::kWhiteSpace, cp) != nullptr;
}
bool IsPrint(char32_t cp) {
    if (cp == U' ') return true;
    // The separators, controls and Cn come after So in the enum, so this one comparison excludes
    // them. U+0020 is Zs and had to be accepted above.
    return GetCategory(cp) <= Category::So;
}

char32_t ToLower(char32_t cp) {
    return MapCase(unicode_tables::kToLower, cp);
}
char32_t ToUpper(char32_t cp) {
    return MapCase(unicode_tables::kToUpper, cp);
}

const std::vector<char32_t>& BmpLowerTable() {
    static const std::vector<char32_t> table = [] {
        std::vector<char32_t> t(0x10000);
        // The counter is a char32_t so that it can reach 0x10000 and end the loop; a 16-bit one
        // would wrap to 0.
        for (char32_t c = 0; c < 0x10000; ++c) t[c] = ToLower(c);
        return t;
    }();
    return table;
}

}  // namespace tamsor::text
