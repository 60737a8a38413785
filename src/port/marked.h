// Marked text: a text with its caret and anchor written into it, the form in which editing
// cases are stored ("ab|c" is the caret before "c"; "a^bc|" a selection or region from 1 to 3).
//
//   |   the caret (Emacs: the point; Vim: the caret, before the character it is on)
//   ^   the anchor of the selection (Emacs: the mark); absent means the anchor is the caret
//   \|  \^  \\   a literal "|", "^", "\"
//
// Line breaks are written as LF and become the control's CR. Positions are UTF-16 units.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "port/text_port.h"

namespace tamsor::port {

struct Marked {
    std::u16string text;  ///< CR line breaks
    Selection selection;
    bool hasAnchor = false;  ///< a "^" was written
    friend bool operator==(const Marked&, const Marked&) = default;
};

/// Reads marked text; a text without "|" has its caret at 0. Fails on a second "|" or "^",
/// and on invalid UTF-8.
Result<Marked> ParseMarked(std::string_view utf8);

/// Writes marked text back: LF breaks, the caret always written, the anchor when `withAnchor`
/// (or when it differs from the caret), markers escaped.
std::string FormatMarked(std::u16string_view text, Selection selection, bool withAnchor);

}  // namespace tamsor::port
