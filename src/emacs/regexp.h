// query-replace-regexp's pattern and replacement in Emacs's syntax, run by the find bar's
// regular-expression engine: the pattern is rewritten into that engine's syntax, and the
// replacement's "\&" and "\1"…"\9" are expanded from the match.
#pragma once

#include <string>
#include <string_view>

#include "find/matcher.h"

namespace tamsor::emacs {

/// The Emacs pattern in the engine's (ECMAScript) syntax: "\(" "\)" "\|" "\{" "\}" are the
/// group, alternative and interval operators and the bare characters are literal; "\<" "\>"
/// word edges, "\w" "\W" "\b" "\B", "\`" "\'" the text's ends, "\s-" white space, "\N" a
/// back reference; "^" and "$" anchor only where Emacs takes them as anchors (at the start of
/// the pattern or of a group or alternative, at the end of one); a backslash in brackets is
/// itself.
std::u16string EmacsPatternToEngine(std::u16string_view pattern);

/// Whether the pattern asks for letter case by a capital (a capital right after a backslash,
/// as in "\W", is an operator, not a capital).
bool PatternHasCapital(std::u16string_view pattern);

/// The replacement for one match (`units` the text, `m` its groups): "\&" the whole match,
/// "\N" group N (empty when it took no part), "\\" one backslash; a backslash before anything
/// else stays as typed.
std::u16string ExpandEmacsReplacement(std::u16string_view units, const find::Groups& m,
                                      std::u16string_view replacement);

}  // namespace tamsor::emacs
