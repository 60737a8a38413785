// Language names and how they follow from file names.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tamsor::document {

/// The 25 language names in menu order; the menu command of each is 400 + its index.
extern const std::array<std::string_view, 25> kLanguageNames;

/// The language of a file by its extension; "Plain Text" when none matches.
std::string LanguageForPath(std::string_view path);

/// The extension Save As appends for a language (".txt" for most).
std::string_view SaveAsExtension(std::string_view language);

}  // namespace tamsor::document
