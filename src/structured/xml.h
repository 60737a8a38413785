// XML pretty-printing for the format editor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"
#include "structured/limits.h"

namespace tamsor::structured {

/// Reads text as strict XML and writes it again with two spaces of indentation per element
/// level. Character data (white space included) is kept where it occurs; entities, character
/// references and CDATA sections come out as escaped character data; empty elements are
/// written as a start and an end tag. Document type declarations are refused. Errors name the
/// problem and its line; output longer than maxSize bytes fails too.
Result<std::string> FormatXML(std::string_view text, std::size_t maxSize = kMaxFormattedSize);

}  // namespace tamsor::structured
