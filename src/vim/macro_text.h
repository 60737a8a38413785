// A macro and its register are one: recording into "a" also puts the keys as text into register
// a (so "ap pastes them), and a register written as text plays as the keys its characters
// stand for (so "ayy@a runs a line as commands).
#pragma once

#include <string>
#include <vector>

#include "vim/engine.h"

namespace tamsor::vim {

/// The keys as the text Vim keeps for them: what each key typed, and for keys that type
/// nothing a control character (Esc 0x1B, Enter CR, Tab, Backspace 0x08, Delete 0x7F,
/// Ctrl+letter 0x01-0x1A, Down LF); other named keys leave nothing.
std::u32string MacroText(const std::vector<MacroKey>& keys);

/// The keys a register's text stands for, the inverse of MacroText (a line-wise register ends
/// with a line break, which plays as Down).
std::vector<MacroKey> MacroKeysOf(const Register& r);

}  // namespace tamsor::vim
