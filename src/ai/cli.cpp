/*
 * Prepares what a command-line tool is given and turns the bytes it returns into text fit to show.
 * On the way in, the command box is split into arguments, and prompt and document are joined. On
 * the way out, DecodeOutput settles the encoding and passes its result through Truncate, so the
 * size limit applies whichever decoding was used. No function keeps state between calls.
 */
#include "ai/cli.h"

#include "platform/platform.h"
#include "text/utf.h"

namespace tamsor::ai {

std::vector<std::string> splitCLI(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    char32_t quote = 0;
    for (std::size_t i = 0; i < text.size();) {
        const text::Decoded d = text::DecodeUtf8(text, i);
        const std::string_view unit = text.substr(i, d.len);
        i += d.len;
        if (quote != 0) {
            if (d.cp == quote) {
                quote = 0;
            } else {
                current += unit;
            }
        } else if (d.cp == U' ' || d.cp == U'\t') {
            // The test for empty makes a run of blanks count as one separator; clear() is needed
            // because a moved-from string has no specified content.
            if (!current.empty()) args.push_back(std::move(current));
            current.clear();
        } else if (d.cp == U'"' || d.cp == U'\'') {
            quote = d.cp;
        } else {
            current += unit;
        }
    }
    if (!current.empty()) args.push_back(std::move(current));
    return args;
}

std::string StdinText(std::string_view prompt, std::string_view document) {
    std::string s;
    s.reserve(prompt.size() + kDocumentSeparator.size() + document.size());
    s += prompt;
    s += kDocumentSeparator;
    s += document;
    return s;
}

std::string Truncate(std::string text) {
    if (text.size() <= kOutputByteLimit) return text;
    std::size_t at = 0;
    for (std::size_t n = 0; n < kOutputKeptCodePoints && at < text.size(); ++n) {
        at += text::DecodeUtf8(text, at).len;
    }
    // Bytes and code points are separate limits: 1,500,000 three-byte characters exceed the byte
    // limit but not the code point limit, so they come back whole.
    if (at == text.size()) return text;  // nothing was cut, so nothing is said to be
    text.resize(at);
    text += kTruncatedNote;
    return text;
}

std::string DecodeOutput(std::string bytes, bool cut) {
    std::size_t keep = bytes.size();
    if (cut) {
        // A UTF-8 sequence begun in the last three bytes and not finished there is dropped.
        for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
            const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
            if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
            const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            // An end of E3 81 finds the lead byte at back = 2, needs 3, and drops both bytes; E3
            // 81 82 is complete and stays.
            if (need > back) keep = bytes.size() - back;
            break;
        }
    }
    const std::string_view view(bytes.data(), keep);
    // UTF-8 must be tried first, since many UTF-8 sequences also decode as Shift-JIS, but into the
    // wrong characters.
    if (text::IsValidUtf8(view)) return Truncate(std::string(view));
    Result<std::string> decoded = platform::decodeSJIS(view);
    if (decoded.ok()) return Truncate(std::move(decoded).value());
    return Truncate(std::string(view));
}

namespace {

bool IsSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::string_view Trim(std::string_view s) {
    // The result is a view into the caller's text; if everything is white space, this loop empties
    // it and the next does nothing.
    while (!s.empty()) {
        const text::Decoded d = text::DecodeUtf8(s, 0);
        if (!IsSpace(d.cp)) break;
        s.remove_prefix(d.len);
    }
    while (!s.empty()) {
        const text::Decoded d = text::DecodeLastUtf8(s, s.size());
        if (!IsSpace(d.cp)) break;
        s.remove_suffix(d.len);
    }
    return s;
}

}  // namespace tamsor::ai
