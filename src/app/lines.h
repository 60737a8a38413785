// Line breaks between documents (UTF-8, any breaks) and edit controls (UTF-16, one CR per break).
#pragma once

#include <string>
#include <string_view>

namespace tamsor::app {

/// CR LF and lone CR become LF.
std::string normalizeLines(std::string_view text);

/// True when the text holds U+0000, which no edit control can hold.
bool ContainsNul(std::string_view text);

/// The text in the control's own form: UTF-16 with every CR LF pair and every lone LF turned
/// into one CR, so that control positions and units agree. An unpaired surrogate in its
/// three-byte form becomes the lone unit (text::Wtf8ToUtf16), so text read back from the
/// control with text::Utf16ToWtf8 and normalizeLines is the document's text with LF breaks.
/// U+0000 never reaches a control: a stray one (the shell refuses such files before this
/// point) becomes U+FFFD.
/// One pass over the text, the result reserved once.
std::u16string ControlText(std::string_view utf8);

/// The reverse: a control's units (CR or CR LF per break) as the document's text, every break
/// an LF and an unpaired surrogate in its three-byte form; the same as
/// normalizeLines(text::Utf16ToWtf8(units)) in one pass.
std::string DocumentText(std::u16string_view units);

}  // namespace tamsor::app
