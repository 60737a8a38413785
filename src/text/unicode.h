// Unicode character properties from the generated tables (see tools/gen_unicode_tables.py).
#pragma once

#include <cstdint>
#include <vector>

namespace tamsor::text {

/// General categories; Cn for unassigned code points.
enum class Category : std::uint8_t {
    Lu,
    Ll,
    Lt,
    Lm,
    Lo,
    Mn,
    Mc,
    Me,
    Nd,
    Nl,
    No,
    Pc,
    Pd,
    Ps,
    Pe,
    Pi,
    Pf,
    Po,
    Sm,
    Sc,
    Sk,
    So,
    Zs,
    Zl,
    Zp,
    Cc,
    Cf,
    Cs,
    Co,
    Cn,
};

/// The scripts the editor asks about; everything else is Other.
enum class Script : std::uint8_t { Other, Han, Hangul, Hiragana, Katakana };

Category GetCategory(char32_t cp);
Script GetScript(char32_t cp);

bool IsLetter(char32_t cp);  ///< L*
bool IsMark(char32_t cp);    ///< M*
bool IsNumber(char32_t cp);  ///< N*
bool IsDigit(char32_t cp);   ///< Nd
bool IsPunct(char32_t cp);   ///< P*
bool IsSymbol(char32_t cp);  ///< S*
/// The White_Space property.
bool IsSpace(char32_t cp);
/// Letters, marks, numbers, punctuation, symbols and U+0020 (no other space, no control).
bool IsPrint(char32_t cp);

/// Simple (one to one) case mappings; a character without a mapping maps to itself.
char32_t ToLower(char32_t cp);
char32_t ToUpper(char32_t cp);
/// ToLower of every unit of the Basic Multilingual Plane (0 to 0xFFFF, surrogates mapping to
/// themselves), made once: a scan that folds unit by unit looks each one up here.
const std::vector<char32_t>& BmpLowerTable();

}  // namespace tamsor::text
