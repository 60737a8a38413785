// The text form of the overrides file: a JSON object of objects of strings.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "keybind/map.h"

namespace tamsor::keybind {

/// Decodes standard JSON of the shape {"scope": {"id": "sequence", ...}, ...}. Anything else
/// (a number where a string belongs, an array, null, trailing text) is an error. A member
/// that occurs twice keeps its last value.
Result<Overrides> ParseOverrides(std::string_view json);

/// Encodes the overrides without empty scopes: members in ascending byte order, two blanks of
/// indent per level, "<", ">", "&", U+2028 and U+2029 escaped, a final line feed; "{}\n" when
/// nothing is left.
std::string FormatOverrides(const Overrides& overrides);

}  // namespace tamsor::keybind
