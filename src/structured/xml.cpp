// Strict XML reading and pretty-printing: the reader hands each token straight to the printer,
// so the first problem in document order is the one reported.
#include "structured/xml.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "structured/bounded_output.h"
#include "text/utf.h"

namespace tamsor::structured {
namespace {

// Turns XML text into an indented form by reading and printing in one sweep, with no tree in
// between. FormatXML first refuses a text holding a DOCTYPE, then runs the Formatter twice over
// the same input: once into a sink that counts bytes, which yields the errors and the size, and
// once into a string of that size. Within a run, each step advances a shared read position, writes
// to the sink and returns false to end the run, with an error stored or, if the sink refused the
// bytes, none. The two runs must make the same decisions, so nothing here may depend on which sink
// is in use.
constexpr std::string_view kDeclarationNotFirst =
    "xml: EncodeToken of ProcInst xml target only valid for xml declaration, first token "
    "encoded";

// The characters XML 1.0 allows: tab, LF and CR are the only controls below 0x20, and the
// surrogates, U+FFFE and U+FFFF are left out. The saturated value 0x110000 from reference() fails
// here too.
bool inCharRange(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isXMLSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The gaps between the ranges are deliberate parts of the XML name rules: 0xD7 and 0xF7 (the
// multiplication and division signs) and 0x37E are no name characters. The colon counts as an
// ordinary letter, so a prefixed name is handled as one name. U+FFFD lies inside a range, which is
// why readName() has to sort out malformed bytes itself.
bool isNameStart(char32_t c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

// What may follow the first character: "a-1" is a name, while "1a" and "-a" are not.
bool isNameChar(char32_t c) {
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool equalsFoldASCII(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// "<!DOCTYPE" in any letter case. Only ASCII letters can fold onto these, so an ASCII
// comparison finds exactly what an upper-cased search would.
bool containsDoctype(std::string_view s) {
    constexpr std::string_view kNeedle = "<!doctype";
    for (std::size_t i = s.find("<!"); i != std::string_view::npos; i = s.find("<!", i + 1)) {
        // Near the end of the text substr gives fewer than nine characters, and the size check in
        // equalsFoldASCII then makes the comparison fail without reading further.
        if (equalsFoldASCII(s.substr(i, kNeedle.size()), kNeedle)) return true;
    }
    return false;
}

// Reads the whole text and writes it into the sink; any problem ends the run.
template <class Sink>
class Formatter {
public:
    // Keeps a view of the text and a reference to the sink, so both must outlive the formatter. An
    // object serves for one run, since the position and the layout flags are not reset.
    Formatter(std::string_view s, Sink& out) : s_(s), o_(out) {}

    /// The first problem in document order; none when the sink is full (it reports that).
    std::optional<Error> run() {
        while (pos_ < s_.size()) {
            // Character data runs up to the next '<', so each round starts either at markup or at
            // text. Text outside the elements takes the same path and is copied too.
            const bool ok = s_[pos_] == '<' ? markup() : charData();
            if (!ok) return std::move(error_);
        }
        // Reached only when the whole text was read without a problem. Empty input has no open
        // element and therefore gives an empty result, not an error.
        if (!open_.empty()) {
            syntaxError(s_.size(), "unexpected end of input: element <" +
                                       std::string(open_.back()) + "> is not closed");
        }
        return std::move(error_);
    }

private:
    // --- errors -------------------------------------------------------------------------

    bool syntaxError(std::size_t at, const std::string& what) {
        std::size_t line = 1;
        for (std::size_t i = 0; i < at && i < s_.size(); ++i) line += s_[i] == '\n';
        error_ = Error("XML syntax error on line " + std::to_string(line) + ": " + what);
        return false;
    }

    // The character at pos as an error message shows it.
    std::string describe(std::size_t pos) const {
        if (pos >= s_.size()) return "end of input";
        const auto c = static_cast<unsigned char>(s_[pos]);
        // Space is excluded from the quoted form and appears as U+0020, because a quoted blank
        // would be hard to see in a message.
        if (c > 0x20 && c < 0x7F) {
            std::string out = "'";
            out.append(s_.substr(pos, 1)).push_back('\'');
            return out;
        }
        const text::Decoded d = text::DecodeUtf8(s_, pos);
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(d.cp));
        return buf;
    }

    // --- reading helpers ----------------------------------------------------------------

    bool atEnd() const { return pos_ >= s_.size(); }
    // At the end of the text substr yields a shorter or empty view, which simply compares unequal.
    // pos_ must not exceed the size, or substr throws.
    bool lookingAt(std::string_view t) const { return s_.substr(pos_, t.size()) == t; }

    // The result tells whether white space was there at all; startTag() and
    // processingInstruction() need that where XML requires a separator.
    bool skipSpace() {
        const std::size_t start = pos_;
        while (!atEnd() && isXMLSpace(s_[pos_])) ++pos_;
        return pos_ > start;
    }

    // Reads a Name at pos_; empty when none starts there.
    std::string_view readName() {
        const std::size_t start = pos_;
        while (!atEnd()) {
            const text::Decoded d = text::DecodeUtf8(s_, pos_);
            const bool ok = pos_ == start ? isNameStart(d.cp) : isNameChar(d.cp);
            // A malformed byte is recognised as the replacement character with length 1; a real
            // U+FFFD takes three bytes in UTF-8 and may be part of a name. Without the length
            // test, broken bytes would be accepted as name characters.
            if (!ok || (d.cp == text::kReplacement && d.len == 1)) break;
            pos_ += d.len;
        }
        return s_.substr(start, pos_ - start);
    }

    // --- writing ------------------------------------------------------------------------

    // Appends one character of text or of an attribute value in escaped form.
    bool putEscaped(char32_t c, std::string_view bytes, bool attribute) {
        switch (c) {
            case '&':
                return o_.put("&amp;");
            case '<':
                return o_.put("&lt;");
            case '>':
                return o_.put("&gt;");
            case '"':
                return o_.put("&#34;");
            case '\'':
                return o_.put("&#39;");
            case '\t':
                return o_.put("&#x9;");
            // A literal CR has become LF before it gets here, so this one came from a reference
            // such as &#13;. Written raw, it would be read back as LF.
            case '\r':
                return o_.put("&#xD;");
            case '\n':
                // A raw LF in an attribute value is read back as a space by an XML parser, so it
                // must stay a reference there. In text it is kept as a line break.
                return attribute ? o_.put("&#xA;") : o_.put('\n');
            default:
                if (!inCharRange(c)) return o_.put("\xEF\xBF\xBD");
                return o_.put(bytes);
        }
    }

    bool putNewlineAndIndent() { return o_.put('\n') && o_.putRepeated("  ", depth_); }

    // --- character data -----------------------------------------------------------------

    // Copies characters up to the terminator (or the end of the text when it is 0), resolving
    // references, turning CR LF and CR into LF and escaping for output.
    bool copyText(char terminator, bool attribute) {
        while (!atEnd() && s_[pos_] != terminator) {
            const char c = s_[pos_];
            if (c == '&') {
                if (!reference(attribute)) return false;
                continue;
            }
            // Character data stops at '<' through the loop condition, so this can only be met
            // inside an attribute value.
            if (c == '<') return syntaxError(pos_, "unescaped < inside attribute value");
            if (c == '\r') {
                // "a\r\nb" and "a\rb" both come out as one line break between a and b; testing for
                // the pair first keeps CR LF from becoming two.
                pos_ += lookingAt("\r\n") ? 2 : 1;
                if (!putEscaped('\n', "\n", attribute)) return false;
                continue;
            }
            if (!plainCharacter(attribute)) return false;
        }
        return true;
    }

    // Copies the one literal character at pos_, refusing what XML does not allow.
    bool plainCharacter(bool attribute) {
        const auto b = static_cast<unsigned char>(s_[pos_]);
        // Printable ASCII needs no decoding or range check. Tab and LF fall through to the slower
        // path below, where inCharRange admits them and refuses the other controls.
        if (b >= 0x20 && b < 0x80) {
            ++pos_;
            return putEscaped(b, s_.substr(pos_ - 1, 1), attribute);
        }
        const text::Decoded d = text::DecodeUtf8(s_, pos_);
        // Tells a malformed byte from a U+FFFD that really stands in the text, as readName() does,
        // so that broken input is reported and not replaced silently.
        if (d.cp == text::kReplacement && d.len == 1 && b >= 0x80) {
            return syntaxError(pos_, "invalid UTF-8");
        }
        if (!inCharRange(d.cp)) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "illegal character code U+%04X",
                          static_cast<unsigned>(d.cp));
            return syntaxError(pos_, buf);
        }
        pos_ += d.len;
        return putEscaped(d.cp, s_.substr(pos_ - d.len, d.len), attribute);
    }

    // An entity or character reference at pos_ ('&').
    bool reference(bool attribute) {
        const std::size_t start = pos_;
        ++pos_;
        if (!atEnd() && s_[pos_] == '#') {
            ++pos_;
            // Only a lower-case x introduces a hexadecimal reference, as XML demands; "&#X41;"
            // finds no digits and is refused.
            const bool hex = !atEnd() && s_[pos_] == 'x';
            if (hex) ++pos_;
            const std::size_t digits = pos_;
            std::uint32_t value = 0;
            while (!atEnd()) {
                const char c = s_[pos_];
                int d = -1;
                if (c >= '0' && c <= '9') d = c - '0';
                if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                if (d < 0) break;
                value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
                // Without the cap a long number would wrap around 32 bits: &#x100000041; would
                // come out as 0x41, the letter A. The capped value times 16 plus 15 still fits, so
                // later digits cannot overflow either.
                if (value > 0x10FFFF) value = 0x110000;  // saturate: stays out of range
                ++pos_;
            }
            // The first test catches "&#;" and "&#x;", which have no digits.
            if (pos_ == digits || atEnd() || s_[pos_] != ';') {
                return syntaxError(start, "invalid character reference " +
                                              std::string(s_.substr(start, pos_ - start)));
            }
            ++pos_;
            const std::string ref(s_.substr(start, pos_ - start));
            // Catches the saturated value as well as zero, surrogates and disallowed controls,
            // which are no more allowed as references than as literal characters.
            if (!inCharRange(value)) {
                return syntaxError(
                    start, "character reference " + ref + " is outside the XML character range");
            }
            std::string bytes;
            text::AppendUtf8(bytes, value);
            return putEscaped(value, bytes, attribute);
        }
        const std::string_view name = readName();
        if (name.empty() || atEnd() || s_[pos_] != ';') {
            return syntaxError(start, "invalid character entity " +
                                          std::string(s_.substr(start, pos_ - start)) +
                                          " (no semicolon)");
        }
        ++pos_;
        // Zero marks an unknown name. Only the five entities predefined by XML are known, since a
        // DTD that could declare others is refused up front.
        char c = 0;
        if (name == "lt") c = '<';
        if (name == "gt") c = '>';
        if (name == "amp") c = '&';
        if (name == "apos") c = '\'';
        if (name == "quot") c = '"';
        if (c == 0) {
            return syntaxError(start, "invalid character entity &" + std::string(name) + ";");
        }
        return putEscaped(static_cast<unsigned char>(c), std::string_view(&c, 1), attribute);
    }

    bool charData() { return copyText('<', false); }

    // Turns the section into ordinary escaped text and drops its markers: a section holding a<b
    // comes out as a&lt;b. References are not resolved inside it, so a literal &lt; becomes
    // &amp;lt; and keeps its meaning.
    bool cdata() {
        const std::size_t start = pos_;
        pos_ += 9;  // <![CDATA[
        const std::size_t close = s_.find("]]>", pos_);
        if (close == std::string_view::npos) {
            return syntaxError(start, "unexpected end of input in CDATA section");
        }
        // The bytes of "]]>" are ASCII and malformed UTF-8 ends the run, so the characters taken
        // one by one meet close exactly and cannot step over it.
        while (pos_ < close) {
            if (s_[pos_] == '\r') {
                pos_ += lookingAt("\r\n") ? 2 : 1;
                if (!o_.put('\n')) return false;
            } else if (!plainCharacter(false)) {
                return false;
            }
        }
        pos_ = close + 3;
        return true;
    }

    // --- markup -------------------------------------------------------------------------

    bool markup() {
        // The order matters: comments and CDATA sections also begin with "<!", so they must be
        // tried before declaration(), and startTag() takes whatever is left.
        if (lookingAt("<?")) return processingInstruction();
        if (lookingAt("<!--")) return comment();
        if (lookingAt("<![CDATA[")) return cdata();
        if (lookingAt("<!")) return declaration();
        if (lookingAt("</")) return endTag();
        return startTag();
    }

    // Writes the start tag while reading it. With the end tags, <a><b/></a> becomes <a>, then
    // <b></b> indented by two spaces on its own line, then </a> on a third line.
    bool startTag() {
        const std::size_t start = pos_;
        ++pos_;
        const std::string_view name = readName();
        if (name.empty())
            return syntaxError(pos_, "expected element name after <, found " + describe(pos_));
        // Each start tag but the first begins a new line. The first adds none, so the output does
        // not open with a blank line.
        if (wroteTag_ && !o_.put('\n')) return false;
        if (!o_.putRepeated("  ", depth_) || !o_.put('<') || !o_.put(name)) return false;
        // Raised before the attributes are read, so that writeEnd() can lower it again for an
        // empty element just as for a closed one.
        ++depth_;
        lastWasStart_ = true;
        wroteTag_ = true;
        const std::string where = "element <" + std::string(name) + ">";
        for (;;) {
            const bool spaced = skipSpace();
            if (atEnd()) return syntaxError(start, "unexpected end of input in " + where);
            if (lookingAt("/>")) {
                pos_ += 2;
                // An empty element is written as a pair of tags. It never enters open_, and
                // lastWasStart_ is still true, so both tags stay on one line.
                return o_.put('>') && writeEnd(name);
            }
            if (s_[pos_] == '>') {
                ++pos_;
                open_.push_back(name);
                return o_.put('>');
            }
            const std::size_t attrAt = pos_;
            const std::string_view attr = readName();
            // An attribute needs white space before it: in <a x="1"y="2"> the name y is read, but
            // spaced is false and the error points at y. An empty name means some other character
            // stands there, such as a lone slash.
            if (attr.empty() || !spaced) {
                return syntaxError(attrAt,
                                   "invalid character " + describe(attrAt) + " in " + where);
            }
            skipSpace();
            if (atEnd() || s_[pos_] != '=') {
                return syntaxError(
                    pos_, "attribute " + std::string(attr) + " in " + where + " has no value");
            }
            ++pos_;
            skipSpace();
            if (atEnd() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
                return syntaxError(
                    pos_, "unquoted value of attribute " + std::string(attr) + " in " + where);
            }
            // Either quote may delimit the value, but the output uses double quotes. That works
            // because putEscaped() turns an inner double quote into &#34;, so 'a"b' becomes
            // "a&#34;b".
            const char quote = s_[pos_++];
            if (!o_.put(' ') || !o_.put(attr) || !o_.put("=\"")) return false;
            if (!copyText(quote, true)) return false;
            // copyText() reports success when the text ends before the closing quote, so the
            // missing quote has to be detected here, before pos_ moves past it.
            if (atEnd()) {
                return syntaxError(
                    attrAt, "unexpected end of input in value of attribute " + std::string(attr));
            }
            ++pos_;
            if (!o_.put('"')) return false;
        }
    }

    bool endTag() {
        const std::size_t start = pos_;
        pos_ += 2;
        const std::string_view name = readName();
        if (name.empty())
            return syntaxError(pos_, "expected element name after </, found " + describe(pos_));
        skipSpace();
        if (atEnd() || s_[pos_] != '>') {
            return syntaxError(pos_, "invalid character " + describe(pos_) + " in end element </" +
                                         std::string(name) + ">");
        }
        ++pos_;
        // This check and the next keep depth_ equal to the number of open elements between tags.
        // Without them an extra end tag would read the back of an empty vector and take the
        // unsigned depth_ below zero.
        if (open_.empty()) {
            return syntaxError(start, "unexpected end element </" + std::string(name) + ">");
        }
        // Names are compared byte for byte, so <A> is not closed by </a>.
        if (open_.back() != name) {
            return syntaxError(start, "element <" + std::string(open_.back()) + "> closed by </" +
                                          std::string(name) + ">");
        }
        open_.pop_back();
        return writeEnd(name);
    }

    bool writeEnd(std::string_view name) {
        // Lowered first, so the end tag lines up with its start tag and not with the children.
        --depth_;
        // Right after a start tag the end tag stays on the same line, so <a>x</a> gains no white
        // space around its text. Once a child has been closed, the end tag goes on a line of its
        // own.
        if (!lastWasStart_ && !putNewlineAndIndent()) return false;
        lastWasStart_ = false;
        wroteTag_ = true;
        return o_.put("</") && o_.put(name) && o_.put('>');
    }

    bool comment() {
        const std::size_t start = pos_;
        // The search starts after the opening "<!--", so its own dashes cannot serve as the end:
        // "<!-->" does not close itself.
        const std::size_t close = s_.find("-->", pos_ + 4);
        if (close == std::string_view::npos) {
            return syntaxError(start, "unexpected end of input in comment");
        }
        pos_ = close + 3;
        // Copied byte for byte, with no line break or indentation added. The layout flags stay as
        // they are, so an element holding only a comment remains on one line.
        return o_.put(s_.substr(start, pos_ - start));
    }

    bool processingInstruction() {
        const std::size_t start = pos_;
        pos_ += 2;
        const std::string_view target = readName();
        if (target.empty()) {
            return syntaxError(pos_, "expected target name after <?, found " + describe(pos_));
        }
        std::string_view content;
        // With "?>" right after the target there is no content. Otherwise white space must
        // separate the two; it is written back as a single space, or dropped if nothing follows
        // it.
        if (!lookingAt("?>")) {
            if (!skipSpace()) {
                return syntaxError(pos_, "invalid character " + describe(pos_) +
                                             " after processing instruction target");
            }
            const std::size_t close = s_.find("?>", pos_);
            if (close == std::string_view::npos) {
                return syntaxError(start, "unexpected end of input in processing instruction");
            }
            content = s_.substr(pos_, close - pos_);
            pos_ = close;
        }
        pos_ += 2;
        if (target == "xml") {
            // The content is checked before the position, so a malformed declaration in the wrong
            // place is reported as malformed.
            if (!checkDeclaration(start, content)) return false;
            // Tests the output, not the input position: even a line break before the declaration
            // has been copied by then and makes it fail.
            if (!o_.empty()) {
                error_ = Error(std::string(kDeclarationNotFirst));
                return false;
            }
        }
        if (!o_.put("<?") || !o_.put(target)) return false;
        if (!content.empty() && (!o_.put(' ') || !o_.put(content))) return false;
        return o_.put("?>");
    }

    // The pseudo-attributes of an XML declaration: version 1.0, and UTF-8 if any encoding.
    bool checkDeclaration(std::size_t at, std::string_view content) {
        std::optional<std::string_view> version, encoding;
        std::size_t i = 0;
        // Skips white space from i and tells whether there was any, like skipSpace(), but within
        // the content.
        auto space = [&] {
            const std::size_t from = i;
            while (i < content.size() && isXMLSpace(content[i])) ++i;
            return i > from;
        };
        space();
        while (i < content.size()) {
            const std::size_t nameStart = i;
            while (i < content.size() && ((content[i] >= 'a' && content[i] <= 'z') ||
                                          (content[i] >= 'A' && content[i] <= 'Z'))) {
                ++i;
            }
            const std::string_view name = content.substr(nameStart, i - nameStart);
            space();
            if (name.empty() || i >= content.size() || content[i] != '=') {
                return syntaxError(at, "malformed XML declaration");
            }
            ++i;
            space();
            if (i >= content.size() || (content[i] != '"' && content[i] != '\'')) {
                return syntaxError(at, "malformed XML declaration");
            }
            const char quote = content[i++];
            const std::size_t close = content.find(quote, i);
            if (close == std::string_view::npos)
                return syntaxError(at, "malformed XML declaration");
            const std::string_view value = content.substr(i, close - i);
            i = close + 1;
            if (name == "version") version = value;
            if (name == "encoding") encoding = value;
            // After a value, either white space or the end must follow, so
            // version="1.0"encoding="UTF-8" is malformed.
            if (!space() && i < content.size()) return syntaxError(at, "malformed XML declaration");
        }
        if (!version) return syntaxError(at, "XML declaration without version");
        if (*version != "1.0") {
            return syntaxError(at, "unsupported XML version \"" + std::string(*version) + "\"");
        }
        if (encoding && !equalsFoldASCII(*encoding, "utf-8")) {
            return syntaxError(at, "unsupported encoding \"" + std::string(*encoding) +
                                       "\" (only UTF-8 can be read)");
        }
        return true;
    }

    // Any other "<!...>" markup declaration, written back as it was.
    bool declaration() {
        const std::size_t start = pos_;
        pos_ += 2;
        if (atEnd() ||
            !((s_[pos_] >= 'A' && s_[pos_] <= 'Z') || (s_[pos_] >= 'a' && s_[pos_] <= 'z'))) {
            return syntaxError(start,
                               "invalid markup declaration, found " + describe(pos_) + " after <!");
        }
        int depth = 0;
        char quote = 0;
        for (; !atEnd(); ++pos_) {
            const char c = s_[pos_];
            // Inside quotes only the same quote character matters, so a '>' or the other kind of
            // quote in a literal is passed over.
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (lookingAt("<!--")) {
                const std::size_t close = s_.find("-->", pos_ + 4);
                if (close == std::string_view::npos) break;
                // Leaves pos_ on the last character of the comment, because the loop then steps
                // over it.
                pos_ = close + 2;
            } else if (c == '<') {
                ++depth;
            } else if (c == '>') {
                if (depth == 0) {
                    // The return skips the loop's own step, so the closing '>' is consumed here to
                    // be part of the copied text.
                    ++pos_;
                    return o_.put(s_.substr(start, pos_ - start));
                }
                --depth;
            }
        }
        return syntaxError(start, "unexpected end of input in markup declaration");
    }

    std::string_view s_;
    Sink& o_;
    std::size_t pos_ = 0;
    // Still empty after a step returned false means that the sink refused the output, not that the
    // XML was wrong.
    std::optional<Error> error_;
    std::vector<std::string_view> open_;  // names of the open elements, innermost last
    // Indentation level of the next tag, in units of two spaces.
    std::size_t depth_ = 0;
    bool lastWasStart_ = false;  // the last tag written was a start tag
    bool wroteTag_ = false;      // some start or end tag has been written
};

}  // namespace

Result<std::string> FormatXML(std::string_view text, std::size_t maxSize) {
    // Runs before the parse, so it takes precedence over syntax errors earlier in the text. It
    // searches the raw text, which means that the sequence inside a comment or a CDATA section is
    // refused too.
    if (containsDoctype(text)) return Error("DTD is not supported in formatted mode");
    detail::SizeCounter counter(maxSize);
    // A syntax error met before the size limit is the one returned. If the limit is reached first,
    // the run stops without an error and the overflow is reported below.
    if (auto error = Formatter<detail::SizeCounter>(text, counter).run()) return std::move(*error);
    if (counter.overflow()) {
        return Error("formatted text would exceed " + std::to_string(maxSize) + " bytes");
    }
    std::string out;
    // The first run found no error and measured the size, and this one repeats the same steps, so
    // its result carries nothing new and is discarded.
    detail::StringOutput output(out, counter.size());
    (void)Formatter<detail::StringOutput>(text, output).run();
    return out;
}

}  // namespace tamsor::structured
