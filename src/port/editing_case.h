// An editing case stored as data: one folder holding
//
//   before.txt   the text with caret and anchor marked (see marked.h)
//   keys.txt     the strokes in the key notation, separated by blanks or line breaks
//                ("Ctrl+U 1 2 X"; "Space" for a blank); lines starting with "#" are comments
//   after.txt    the expected text, caret and anchor
//   setup.txt    optional "name=value" lines the mode's runner understands (visible lines,
//                clipboard text, register contents, ...); "#" starts a comment line
//
// One trailing line break of each file is not part of its text, so an editor's final newline
// does not count; a text that ends with a line break is written with an empty last line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/error.h"
#include "port/marked.h"

namespace tamsor::port {

struct EditingCase {
    std::string name;  ///< the folder's name
    Marked before;
    std::vector<std::string> keys;  ///< canonical strokes
    Marked after;
    std::map<std::string, std::string> setup;
};

/// Reads one case folder (UTF-8 path); keys are checked and made canonical with the key
/// notation's parser.
Result<EditingCase> LoadCase(const std::string& folder);

/// The case folders directly under a folder, sorted by name.
std::vector<std::string> CaseFolders(const std::string& parent);

}  // namespace tamsor::port
