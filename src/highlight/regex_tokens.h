// The token pass done by a backtracking regular-expression engine (Boost.Regex) over the
// patterns themselves, read as RE2 reads them. The editor does not use it: tests, the fuzz
// target and the benchmarks hold the hand-written matchers of tokens.cpp to it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "highlight/highlight.h"

namespace tamsor::highlight {

/// The paints TokenPaints must give for the language and scan text (no CR), or nothing when the
/// engine gave up on a search as too costly.
std::optional<std::vector<Paint>> RegexTokenPaints(std::string_view language,
                                                   std::string_view scan);

}  // namespace tamsor::highlight
