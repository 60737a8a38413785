// Line-break conversions for edit controls.
#include "app/lines.h"

#include "text/utf.h"

namespace tamsor::app {

std::string normalizeLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool ContainsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

std::u16string ControlText(std::string_view utf8) {
    std::u16string units = text::Wtf8ToUtf16(utf8);
    std::u16string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u == u'\r') {
            out += u'\r';
            if (i + 1 < units.size() && units[i + 1] == u'\n') ++i;
        } else if (u == u'\n') {
            out += u'\r';
        } else if (u == 0) {
            out += u'\uFFFD';
        } else {
            out += u;
        }
    }
    return out;
}

}  // namespace tamsor::app
