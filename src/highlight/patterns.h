// The six colouring patterns as the colouring rules write them, and which of them colour each
// language. The token pass (tokens.cpp) matches them by hand; the regular-expression pass
// (regex_tokens.cpp, tests only) compiles these very strings and holds the hand matchers to them.
//
// Their meaning is RE2's: leftmost-first alternation, `.` never crosses LF, `\b` `\w` `\d` `\s`
// ASCII-only (`\s` is tab, LF, form feed, CR and space: no vertical tab), and under (?m) `^` and
// `$` match at line boundaries.
#pragma once

#include <span>
#include <string_view>

#include "highlight/highlight.h"

namespace tamsor::highlight {

inline constexpr const char* kCommentPattern =
    R"((?m)(//[^\r\n]*|(?m:#.*$)|/\*[^*]*(?:\*+[^/*][^*]*)*\*+/|--[^\r\n]*))";
inline constexpr const char* kStringPattern = R"("(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'|`[^`]*`)";
inline constexpr const char* kKeywordPattern =
    R"(\b(?:func|function|const|let|var|if|else|for|while|switch|case|return|class|struct|interface|package|import|export|from|async|await|type|def|self|None|True|False|nil|null|true|false|public|private|static|void|int|float|string|bool|new|try|catch|except|throw|break|continue|namespace|template|auto|using|enum|impl|fn|pub|match|use|mod|SELECT|FROM|WHERE|JOIN|INSERT|UPDATE|DELETE|CREATE|TABLE|AND|OR|NOT|NULL)\b)";
inline constexpr const char* kNumberPattern = R"(\b(?:0[xX][0-9a-fA-F]+|[0-9]+(?:\.[0-9]+)?)\b)";
inline constexpr const char* kMarkdownPattern =
    R"((?m)^\s{0,3}#{1,6} [^\r\n]+|\*\*[^\r\n*]+\*\*|\[[^\]\r\n]+\]\([^\)]+\)|^\s*[-*+] \[[ xX]\] )";
inline constexpr const char* kMarkupPattern = R"(</?[A-Za-z][^<>]*?>|<!--[\s\S]*?-->)";

enum class Pattern { Keyword, Number, String, Comment, Markup, Markdown };

/// The pattern string of a pattern.
const char* PatternText(Pattern p);

/// One token of a language's set: which pattern paints in which role.
struct TokenRule {
    Pattern pattern;
    Role role;
};

/// The language's token set in paint order: nothing for "Plain Text", markup then strings for
/// "HTML" and "XML", the Markdown pattern for "Markdown", and keywords, numbers, strings and
/// comments for every other language.
std::span<const TokenRule> TokenSet(std::string_view language);

}  // namespace tamsor::highlight
