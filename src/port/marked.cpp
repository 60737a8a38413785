/*
 * Converts between marked text and a UTF-16 text with a selection. ParseMarked strips the markers
 * and gathers the remaining bytes as UTF-8, converting them once at the end; FormatMarked walks
 * the UTF-16 units and puts markers and escapes back in. Positions on both sides count units of
 * the unmarked text, where a line break is a single CR.
 */
#include "port/marked.h"

#include "text/utf.h"

namespace tamsor::port {

Result<Marked> ParseMarked(std::string_view utf8) {
    if (!text::IsValidUtf8(utf8)) return Error("印付きテキストが UTF-8 ではありません");
    Marked out;
    std::optional<Pos16> caret, anchor;
    std::string plain;
    // Converts the text so far to count its units: after "a😀" plain holds 5 bytes and the position
    // is 3. Markers are ASCII, so plain never ends inside a character here.
    auto here = [&] { return static_cast<Pos16>(text::Utf8ToUtf16(plain).size()); };
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\\' && i + 1 < utf8.size() &&
            (utf8[i + 1] == '|' || utf8[i + 1] == '^' || utf8[i + 1] == '\\')) {
            // A backslash before any other character, or at the very end, is not an escape and
            // stays in the text.
            plain.push_back(utf8[++i]);
        } else if (c == '|') {
            if (caret) return Error("「|」が二つあります");
            caret = here();
        } else if (c == '^') {
            if (anchor) return Error("「^」が二つあります");
            anchor = here();
        } else if (c == '\r') {
            // CR LF written by an editor on Windows reads as one break
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
            plain.push_back('\r');
        } else if (c == '\n') {
            plain.push_back('\r');
        } else {
            plain.push_back(c);
        }
    }
    out.text = text::Utf8ToUtf16(plain);
    out.selection.caret = caret.value_or(0);
    out.hasAnchor = anchor.has_value();
    out.selection.anchor = anchor.value_or(out.selection.caret);
    return out;
}

std::string FormatMarked(std::u16string_view text, Selection selection, bool withAnchor) {
    withAnchor = withAnchor || selection.anchor != selection.caret;
    std::string out;
    const auto n = static_cast<Pos16>(text.size());
    // Runs one step past the last unit so that a marker at the end is written too. Where both
    // positions are equal the result is "^|".
    for (Pos16 i = 0; i <= n; ++i) {
        if (withAnchor && i == selection.anchor) out += '^';
        if (i == selection.caret) out += '|';
        if (i == n) break;
        const char16_t u = text[static_cast<std::size_t>(i)];
        if (u == u'\r') {
            out += '\n';
        } else if (u == u'|' || u == u'^' || u == u'\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n &&
                   text[static_cast<std::size_t>(i + 1)] >= 0xDC00 &&
                   text[static_cast<std::size_t>(i + 1)] <= 0xDFFF &&
                   !(withAnchor && selection.anchor == i + 1) && selection.caret != i + 1) {
            // Both halves of a surrogate pair are converted together, as one character. If a
            // marker falls between them, each half is written alone in the branch below.
            out += text::Utf16ToWtf8(text.substr(static_cast<std::size_t>(i), 2));
            ++i;
        } else {
            out += text::Utf16ToWtf8(text.substr(static_cast<std::size_t>(i), 1));
        }
    }
    return out;
}

}  // namespace tamsor::port
