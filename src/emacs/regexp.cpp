// Emacs's regular-expression syntax rewritten for the find bar's engine.
#include "emacs/regexp.h"

#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::emacs {
namespace {

// Characters the engine reads as operators that are plain characters in Emacs outside the
// operators Emacs writes with a backslash.
bool engineSpecial(char16_t u) {
    return u == u'(' || u == u')' || u == u'|' || u == u'{' || u == u'}';
}

}  // namespace

std::u16string EmacsPatternToEngine(std::u16string_view p) {
    std::u16string out;
    out.reserve(p.size() + 8);
    // Whether the next character starts the pattern, a group or an alternative ("^" anchors).
    bool atStart = true;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char16_t c = p[i];
        const bool wasStart = atStart;
        atStart = false;
        if (c == u'\\' && i + 1 < p.size()) {
            const char16_t n = p[++i];
            switch (n) {
                case u'(':
                    if (i + 2 < p.size() && p[i + 1] == u'?' && p[i + 2] == u':') {
                        out += u"(?:";
                        i += 2;
                    } else {
                        out += u'(';
                    }
                    atStart = true;
                    break;
                case u')':
                case u'{':
                case u'}':
                    out += n;
                    break;
                case u'|':
                    out += u'|';
                    atStart = true;
                    break;
                case u'<':
                    out += u"\\b(?=\\w)";
                    break;
                case u'>':
                    out += u"\\b(?<=\\w)";
                    break;
                case u'w':
                case u'W':
                case u'b':
                case u'B':
                case u'`':
                case u'\'':
                    out += u'\\';
                    out += n;
                    break;
                case u's':
                case u'S': {
                    // "\s-" and "\s " white space, "\sw" word characters; other syntax classes
                    // are not known here and match their class character literally.
                    const char16_t cls = i + 1 < p.size() ? p[i + 1] : u'-';
                    if (i + 1 < p.size()) ++i;
                    if (cls == u'-' || cls == u' ') {
                        out += n == u's' ? u"\\s" : u"\\S";
                    } else if (cls == u'w') {
                        out += n == u's' ? u"\\w" : u"\\W";
                    } else {
                        out += u'\\';
                        out += cls;
                    }
                    break;
                }
                default:
                    if (n >= u'1' && n <= u'9') {
                        out += u'\\';
                        out += n;
                    } else if ((n >= u'a' && n <= u'z') || (n >= u'A' && n <= u'Z') ||
                               (n >= u'0' && n <= u'9')) {
                        out += n;  // an ordinary character after a backslash is itself
                    } else {
                        out += u'\\';
                        out += n;
                    }
                    break;
            }
            continue;
        }
        if (c == u'[') {
            // A bracket expression: "]" first is a member, a backslash is itself, "[:class:]"
            // passes through.
            std::size_t j = i + 1;
            out += u'[';
            if (j < p.size() && p[j] == u'^') out += p[j++];
            if (j < p.size() && p[j] == u']') {
                out += u"\\]";
                ++j;
            }
            bool closed = false;
            for (; j < p.size(); ++j) {
                const char16_t b = p[j];
                if (b == u']') {
                    closed = true;
                    break;
                }
                if (b == u'[' && j + 1 < p.size() && p[j + 1] == u':') {
                    const std::size_t end = p.find(u":]", j + 2);
                    if (end != std::u16string_view::npos) {
                        out += p.substr(j, end + 2 - j);
                        j = end + 1;
                        continue;
                    }
                }
                if (b == u'\\' || b == u'[') out += u'\\';
                out += b;
            }
            if (!closed) {
                // No closing bracket: Emacs refuses the pattern; the engine will too.
                return out;
            }
            out += u']';
            i = j;
            continue;
        }
        if (c == u'^') {
            out += wasStart ? u"^" : u"\\^";
            continue;
        }
        if (c == u'$') {
            // An anchor at the end of the pattern, a group or an alternative.
            const bool atEnd = i + 1 == p.size() || (p[i + 1] == u'\\' && i + 2 < p.size() &&
                                                     (p[i + 2] == u')' || p[i + 2] == u'|'));
            out += atEnd ? u"$" : u"\\$";
            continue;
        }
        if ((c == u'*' || c == u'+' || c == u'?') && wasStart) {
            // A repetition with nothing before it is a plain character in Emacs.
            out += u'\\';
            out += c;
            continue;
        }
        if (engineSpecial(c)) out += u'\\';
        out += c;
    }
    return out;
}

bool PatternHasCapital(std::u16string_view p) {
    for (std::size_t i = 0; i < p.size();) {
        if (p[i] == u'\\') {
            i += 2;  // the operator's character
            continue;
        }
        const text::Decoded d = text::DecodeUtf16(p, i);
        if (text::ToLower(d.cp) != d.cp) return true;
        i += d.len;
    }
    return false;
}

std::u16string ExpandEmacsReplacement(std::u16string_view units, const find::Groups& m,
                                      std::u16string_view r) {
    std::u16string out;
    const auto group = [&](std::size_t n) {
        if (n >= m.group.size()) return;
        const find::Match g = m.group[n];
        if (g.start < 0 || g.end < g.start) return;
        out.append(units.substr(static_cast<std::size_t>(g.start),
                                static_cast<std::size_t>(g.end - g.start)));
    };
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i] != u'\\' || i + 1 == r.size()) {
            out += r[i];
            continue;
        }
        const char16_t n = r[i + 1];
        if (n == u'&') {
            group(0);
        } else if (n >= u'0' && n <= u'9') {
            group(static_cast<std::size_t>(n - u'0'));
        } else if (n == u'\\') {
            out += u'\\';
        } else {
            out += u'\\';
            out += n;
        }
        ++i;
    }
    return out;
}

}  // namespace tamsor::emacs
