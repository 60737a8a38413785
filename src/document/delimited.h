// CSV and TSV text to rows of fields and back.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "document/document.h"

namespace tamsor::document {

inline constexpr std::size_t kMaxRows = 250000;

/// Reads CSV (or TSV when tsv) leniently; fails only with "row limit exceeded".
Result<Rows> ParseDelimited(std::string_view text, bool tsv);

/// Writes rows with RFC 4180 quoting; record ends are CR LF for "\r\n", else LF (CR for "\r").
std::string WriteDelimited(const Rows& rows, bool tsv, std::string_view newline);

}  // namespace tamsor::document
