// Encoding with the original bytes kept: the old shown text and the new text are aligned by
// lines; an unchanged line is written as its old bytes, its own line break included; in a
// changed line the characters it shares at its start and end with the old line keep their
// bytes; only the rest is encoded.
#include "document/keep.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "document/jis.h"
#include "document/line_diff.h"
#include "text/utf.h"

namespace tamsor::document {

namespace {

// How bytes are cut into characters and lines. EUC-JP and ISO-2022-JP never take a CR or LF
// byte into a character; ISO-2022-JP ends every shift at a line break, so its lines read alone.
enum class Form { Utf8, Utf16LE, Utf16BE, ShiftJis, EucJp, Jis };

Form FormOf(Encoding e) {
    switch (e) {
        case Encoding::UTF16LE:
            return Form::Utf16LE;
        case Encoding::UTF16BE:
            return Form::Utf16BE;
        case Encoding::ShiftJIS:
            return Form::ShiftJis;
        case Encoding::EucJP:
            return Form::EucJp;
        case Encoding::ISO2022JP:
            return Form::Jis;
        default:
            return Form::Utf8;
    }
}

// Values outside the known ones are written as UTF-8 without a mark.
Encoding Effective(Encoding e) {
    const int v = static_cast<int>(e);
    return v >= 0 && v <= 6 ? e : Encoding::UTF8;
}

std::size_t MarkSize(Encoding e) {
    switch (Effective(e)) {
        case Encoding::UTF8BOM:
            return 3;
        case Encoding::UTF16LE:
        case Encoding::UTF16BE:
            return 2;
        default:
            return 0;
    }
}

bool IsCont(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsSjisLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// A line: its characters [begin, end), then its break [end, next) (empty for the last line).
struct Line {
    std::size_t begin, end, next;
};

// Lines of text: CR LF, a lone CR and a lone LF each end one. There is always one line more
// than there are breaks.
std::vector<Line> TextLines(std::string_view s) {
    std::vector<Line> lines;
    lines.reserve(s.size() / 40 + 1);
    std::size_t begin = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != '\r' && c != '\n') continue;
        const std::size_t next = c == '\r' && i + 1 < s.size() && s[i + 1] == '\n' ? i + 2 : i + 1;
        lines.push_back({begin, i, next});
        begin = next;
        i = next - 1;
    }
    lines.push_back({begin, s.size(), s.size()});
    return lines;
}

// Lines of encoded bytes from `from` on, cut the way the shown text is cut: CR and LF as bytes
// (UTF-8; Shift-JIS, where a lead byte takes the next byte whatever it is, as the decoder
// does) or as UTF-16 units. A dangling last byte of UTF-16 belongs to the last line.
template <class OnLine>
void ForEachByteLine(std::string_view bytes, std::size_t from, Form form, OnLine onLine) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t begin = from;
    if (form == Form::Utf16LE || form == Form::Utf16BE) {
        const std::size_t lo = form == Form::Utf16LE ? 0 : 1;
        for (std::size_t i = from; i + 1 < n; i += 2) {
            if (p[i + 1 - lo] != 0 || (p[i + lo] != '\r' && p[i + lo] != '\n')) continue;
            std::size_t next = i + 2;
            if (p[i + lo] == '\r' && next + 1 < n && p[next + 1 - lo] == 0 &&
                p[next + lo] == '\n') {
                next += 2;
            }
            onLine(Line{begin, i, next});
            begin = next;
            i = next - 2;
        }
    } else {
        const bool sjis = form == Form::ShiftJis;
        for (std::size_t i = from; i < n; ++i) {
            const unsigned char b = p[i];
            if (sjis && IsSjisLead(b)) {
                ++i;
                continue;
            }
            if (b != '\r' && b != '\n') continue;
            const std::size_t next = b == '\r' && i + 1 < n && p[i + 1] == '\n' ? i + 2 : i + 1;
            onLine(Line{begin, i, next});
            begin = next;
            i = next - 1;
        }
    }
    onLine(Line{begin, n, n});
}

// Text that holds only CR and LF (a line break) in the form's bytes.
std::string EncodeBreak(std::string_view brk, Form form) {
    if (form == Form::Utf16LE || form == Form::Utf16BE)
        return EncodeUtf16Units(brk, form == Form::Utf16BE);
    return std::string(brk);
}

// Where each character of a line's bytes starts, and where the last one ends. In Shift-JIS every
// pair and every single byte reads as one character; what is kept on that assumption is checked by
// decoding it.
std::vector<std::size_t> CharStarts(std::string_view bytes, Line line, Form form) {
    std::vector<std::size_t> starts;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = line.begin;
    switch (form) {
        case Form::EucJp: {
            const std::string_view s = bytes.substr(0, line.end);
            while (i < line.end) {
                starts.push_back(i);
                i += EucJpCharLength(s, i);
            }
            break;
        }
        case Form::Utf8:
        case Form::Jis: {  // ISO-2022-JP keeps whole lines only (see KeepHead)
            const std::string_view s = bytes.substr(0, line.end);
            while (i < line.end) {
                starts.push_back(i);
                i += text::DecodeUtf8(s, i).len;
            }
            break;
        }
        case Form::ShiftJis:
            while (i < line.end) {
                starts.push_back(i);
                i += IsSjisLead(p[i]) && i + 1 < line.end ? 2 : 1;
            }
            break;
        case Form::Utf16LE:
        case Form::Utf16BE: {
            const bool big = form == Form::Utf16BE;
            auto unit = [&](std::size_t k) -> unsigned {
                return big ? (p[k] << 8 | p[k + 1]) : (p[k + 1] << 8 | p[k]);
            };
            while (i + 1 < line.end) {
                starts.push_back(i);
                const unsigned u = unit(i);
                const bool pair = u >= 0xD800 && u <= 0xDBFF && i + 3 < line.end &&
                                  unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF;
                i += pair ? 4 : 2;
            }
            break;
        }
    }
    starts.push_back(i);
    return starts;
}

// The text some of the bytes stand for, or nothing when they cannot be read here.
std::optional<std::string> Decode(std::string_view piece, Form form, const Decoder& decoder) {
    if (piece.empty()) return std::string();
    switch (form) {
        case Form::Utf8:
            return ShownUtf8(piece);
        case Form::Utf16LE:
        case Form::Utf16BE:
            return decodeUTF16(piece, form == Form::Utf16BE);
        case Form::ShiftJis: {
            if (!decoder) return std::nullopt;
            Result<std::string> r = decoder(piece);
            if (!r) return std::nullopt;
            return std::move(r).value();
        }
        case Form::EucJp:
            return DecodeEucJp(piece).text;
        case Form::Jis:
            return DecodeIso2022Jp(piece).text;
    }
    return std::nullopt;
}

std::size_t CodePoints(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !IsCont(c); }));
}

// Bytes of the longest common start of a and b that ends on a character boundary of both.
std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t p = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()).first -
        a.begin());
    while (p > 0 && ((p < a.size() && IsCont(a[p])) || (p < b.size() && IsCont(b[p])))) --p;
    return p;
}

// The same for the common end, at most `limit` bytes long.
std::size_t CommonSuffix(std::string_view a, std::string_view b, std::size_t limit) {
    std::size_t s = 0;
    while (s < limit && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;
    while (s > 0 && (IsCont(a[a.size() - s]) || IsCont(b[b.size() - s]))) --s;
    return s;
}

// The output as a list of pieces: kept source bytes, new text to encode, line breaks.
class Writer {
public:
    // Replaced stretches of at most this many old times new lines are paired line by line.
    static constexpr std::size_t kPairCells = 4096;
    static constexpr std::size_t kNone = SIZE_MAX;

    Writer(const Source& source, std::string_view text, Encoding encoding, std::string_view newline,
           bool rewriteBreaks, const Encoder& encoder)
        : source_(source),
          bytes_(source.Bytes),
          shown_(source.Shown),
          text_(text),
          encoding_(encoding),
          form_(FormOf(encoding)),
          newline_(newline),
          keepBreaks_(!newline.empty() && !rewriteBreaks),
          encoder_(encoder),
          newlineBytes_(EncodeBreak(newline, form_)),
          breakBytes_{EncodeBreak("\r\n", form_), EncodeBreak("\r", form_),
                      EncodeBreak("\n", form_)} {}

    // False when the source's bytes and shown text do not split into the same lines.
    bool Split() {
        oldText_ = TextLines(shown_);
        oldBytes_.reserve(oldText_.size());
        ForEachByteLine(bytes_, MarkSize(encoding_), form_,
                        [&](Line line) { oldBytes_.push_back(line); });
        if (oldBytes_.size() != oldText_.size()) return false;
        // A dangling last byte of UTF-16 is no character and nobody can edit it: it stays the
        // last byte of the file.
        if ((form_ == Form::Utf16LE || form_ == Form::Utf16BE) &&
            (bytes_.size() - MarkSize(encoding_)) % 2 == 1) {
            dangling_ = bytes_.substr(bytes_.size() - 1);
            --oldBytes_.back().end;
            --oldBytes_.back().next;
        }
        newText_ = TextLines(text_);
        return true;
    }

    Result<std::string> Write() {
        std::vector<std::string_view> oldViews, newViews;
        oldViews.reserve(oldText_.size());
        newViews.reserve(newText_.size());
        for (const Line& l : oldText_) oldViews.push_back(Chars(shown_, l));
        for (const Line& l : newText_) newViews.push_back(Chars(text_, l));
        for (const LineRun& run : AlignLines(oldViews, newViews)) {
            if (run.Equal) {
                for (std::size_t k = 0; k < run.OldEnd - run.OldBegin; ++k) {
                    KeepToLineEnd(run.OldBegin + k, oldBytes_[run.OldBegin + k].begin,
                                  run.NewBegin + k);
                }
            } else {
                Replaced(run);
            }
        }
        SettleDanglingLead();
        return Assemble();
    }

private:
    enum class Kind : unsigned char { Kept, Encoded, Break };
    struct Piece {
        Kind kind;
        std::size_t a, b;   // Kept: source bytes [a, b); Encoded: text [a, b); Break: text [a, b)
        std::size_t t = 0;  // Kept: where the text they stand for ends
    };

    static std::string_view Chars(std::string_view s, const Line& l) {
        return s.substr(l.begin, l.end - l.begin);
    }

    // Keeps source bytes [a, b), which stand for the text ending at t.
    void Keep(std::size_t a, std::size_t b, std::size_t t) {
        if (a == b) return;
        if (!pieces_.empty() && pieces_.back().kind == Kind::Kept && pieces_.back().b == a) {
            pieces_.back().b = b;
            pieces_.back().t = t;
            return;
        }
        pieces_.push_back({Kind::Kept, a, b, t});
    }

    // A Shift-JIS file may end in a lead byte with nothing to pair with. Kept anywhere but at
    // the very end it would take the next byte written as its second byte, so there the
    // character it shows is written anew.
    void SettleDanglingLead() {
        if (form_ != Form::ShiftJis || bytes_.empty() || oldBytes_.back().begin == bytes_.size()) {
            return;
        }
        const std::vector<std::size_t> starts = CharStarts(bytes_, oldBytes_.back(), form_);
        if (starts[starts.size() - 2] + 1 != bytes_.size() ||
            !IsSjisLead(static_cast<unsigned char>(bytes_.back()))) {
            return;
        }
        for (std::size_t k = 0; k + 1 < pieces_.size(); ++k) {
            Piece& piece = pieces_[k];
            if (piece.kind != Kind::Kept || piece.b != bytes_.size()) continue;
            std::size_t from = piece.t;  // the start of the last character of the text
            while (from > 0 && IsCont(text_[from - 1])) --from;
            if (from > 0) --from;
            const std::size_t to = piece.t;
            --piece.b;
            const bool empty = piece.a == piece.b;
            if (empty) {
                piece = {Kind::Encoded, from, to};
            } else {
                pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                               Piece{Kind::Encoded, from, to});
            }
            return;
        }
    }

    void Encode(std::size_t a, std::size_t b) {
        if (a != b) pieces_.push_back({Kind::Encoded, a, b});
    }

    // Keeps the bytes of old line `i` from `from` to its end, which end new line `j`, and
    // then the line's break: the old break's bytes when the line keeps its own break, or when
    // they are what the break must be written as (so that runs of untouched lines stay one
    // piece), else the new break.
    void KeepToLineEnd(std::size_t i, std::size_t from, std::size_t j) {
        const Line& old = oldBytes_[i];
        const Line& line = newText_[j];
        if (line.end != line.next && old.end != old.next &&
            (keepBreaks_ || bytes_.substr(old.end, old.next - old.end) == BreakBytes(line))) {
            Keep(from, old.next, line.next);
            return;
        }
        Keep(from, old.end, line.end);
        BreakAfter(j);
    }

    // How the break after a new line is written.
    std::string_view BreakBytes(const Line& line) const {
        if (!newline_.empty()) return newlineBytes_;
        const std::size_t len = line.next - line.end;
        return len == 2                  ? breakBytes_[0]
               : text_[line.end] == '\r' ? breakBytes_[1]
                                         : breakBytes_[2];
    }

    void BreakAfter(std::size_t newLine) {
        const Line& l = newText_[newLine];
        if (l.end != l.next) pieces_.push_back({Kind::Break, l.end, l.next});
    }

    void Replaced(const LineRun& run) {
        const std::size_t oa = run.OldBegin, ob = run.OldEnd, na = run.NewBegin, nb = run.NewEnd;
        if (na == nb) return;                              // lines deleted
        std::vector<std::size_t> partner(nb - na, kNone);  // old line each new line continues
        if (oa == ob) {
            // Lines inserted: no partners.
        } else if ((ob - oa) * (nb - na) <= kPairCells) {
            // Few lines: pair the lines that keep the most, in order.
            const std::size_t paired = Pair(oa, ob, na, nb, partner);
            if (ob - oa != nb - na) {
                // A line split or lines joined keep more as one block.
                const Shared whole = SharedEnds(oa, ob, na, nb);
                if (whole.head + whole.tail > paired) {
                    Block(oa, ob, na, nb);
                    return;
                }
            }
        } else if (ob - oa == nb - na) {
            // As many lines on both sides: most likely each line edited in place.
            for (std::size_t k = 0; k < ob - oa; ++k) partner[k] = oa + k;
        } else {
            Block(oa, ob, na, nb);
            return;
        }
        for (std::size_t j = na; j < nb; ++j) {
            if (partner[j - na] != kNone) {
                Block(partner[j - na], partner[j - na] + 1, j, j + 1);
            } else {
                Encode(newText_[j].begin, newText_[j].end);
                BreakAfter(j);
            }
        }
    }

    // Pairs old lines [oa, ob) with new lines [na, nb), in order, so that the paired lines
    // share the most text at their ends (a small dynamic programme); returns that amount.
    std::size_t Pair(std::size_t oa, std::size_t ob, std::size_t na, std::size_t nb,
                     std::vector<std::size_t>& partner) {
        const std::size_t rows = ob - oa, cols = nb - na;
        std::vector<std::size_t> score(rows * cols);
        for (std::size_t i = 0; i < rows; ++i) {
            for (std::size_t j = 0; j < cols; ++j) {
                const Shared shared = SharedEnds(oa + i, oa + i + 1, na + j, na + j + 1);
                score[i * cols + j] = shared.head + shared.tail;
            }
        }
        // best[i][j]: the most kept by old lines from i and new lines from j on.
        std::vector<std::size_t> best((rows + 1) * (cols + 1), 0);
        const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& {
            return best[i * (cols + 1) + j];
        };
        for (std::size_t i = rows; i-- > 0;) {
            for (std::size_t j = cols; j-- > 0;) {
                const std::size_t take = score[i * cols + j] + at(i + 1, j + 1);
                at(i, j) = std::max({at(i + 1, j), at(i, j + 1), take});
            }
        }
        for (std::size_t i = 0, j = 0; i < rows && j < cols;) {
            const std::size_t s = score[i * cols + j];
            if (s > 0 && at(i, j) == s + at(i + 1, j + 1)) {
                partner[j] = oa + i;
                ++i;
                ++j;
            } else if (at(i, j) == at(i + 1, j)) {
                ++i;
            } else {
                ++j;
            }
        }
        return at(0, 0);
    }

    // How many bytes of text old lines [oa, ob) and new lines [na, nb) share at the start of
    // their first lines and at the end of their last lines, without counting a byte twice.
    struct Shared {
        std::size_t head, tail;
    };
    Shared SharedEnds(std::size_t oa, std::size_t ob, std::size_t na, std::size_t nb) const {
        const std::string_view oldFirst = Chars(shown_, oldText_[oa]);
        const std::string_view oldLast = Chars(shown_, oldText_[ob - 1]);
        const std::string_view newFirst = Chars(text_, newText_[na]);
        const std::string_view newLast = Chars(text_, newText_[nb - 1]);
        const std::size_t p = CommonPrefix(oldFirst, newFirst);
        std::size_t limit = std::min(oldLast.size(), newLast.size());
        if (ob - oa == 1) limit = std::min(limit, oldFirst.size() - p);
        if (nb - na == 1) limit = std::min(limit, newFirst.size() - p);
        return {p, CommonSuffix(oldLast, newLast, limit)};
    }

    // Old lines [oa, ob) replaced by new lines [na, nb), both non-empty: the characters the
    // first lines share at their start and the last lines at their end keep their bytes.
    void Block(std::size_t oa, std::size_t ob, std::size_t na, std::size_t nb) {
        if (ob - oa == 1 && nb - na == 1 &&
            Chars(shown_, oldText_[oa]) == Chars(text_, newText_[na])) {
            // Lines paired inside a replaced stretch may well be equal.
            KeepToLineEnd(oa, oldBytes_[oa].begin, na);
            return;
        }
        const auto [p, s] = SharedEnds(oa, ob, na, nb);
        const Line& firstBytes = oldBytes_[oa];
        const Kept head = KeepHead(oa, p);
        const Kept tail = KeepTail(ob - 1, s);
        Keep(firstBytes.begin, head.at, newText_[na].begin + head.chars);
        for (std::size_t j = na; j < nb; ++j) {
            const Line& l = newText_[j];
            const std::size_t from = j == na ? l.begin + head.chars : l.begin;
            const std::size_t to = j == nb - 1 ? l.end - tail.chars : l.end;
            Encode(from, to);
            if (j + 1 < nb) BreakAfter(j);
        }
        KeepToLineEnd(ob - 1, tail.at, nb - 1);
    }

    // A kept start or end of an old line: where its bytes end (or begin) and how many bytes
    // of text it stands for.
    struct Kept {
        std::size_t at;
        std::size_t chars;
    };

    // The bytes of the first `p` bytes of text of old line `i`, when they read back as that text.
    // ISO-2022-JP keeps no part of a line: what a shift inside it means depends on the bytes
    // before it.
    Kept KeepHead(std::size_t i, std::size_t p) {
        const Line& line = oldBytes_[i];
        if (p == 0 || form_ == Form::Jis) return {line.begin, 0};
        const std::string_view shown = Chars(shown_, oldText_[i]);
        const std::vector<std::size_t> starts = CharStarts(bytes_, line, form_);
        if (starts.size() - 1 != CodePoints(shown)) return {line.begin, 0};
        std::size_t k = CodePoints(shown.substr(0, p));
        if (form_ == Form::EucJp) {
            // A lone EUC-JP lead byte kept before new bytes would take them into a character.
            const std::size_t wanted = k;
            while (k > 0 && EucJpDanglingLead(bytes_, starts[k - 1], starts[k] - starts[k - 1]))
                --k;
            if (k != wanted) {
                std::size_t bytes = 0;
                for (std::size_t c = 0; c < k; ++c) bytes += text::DecodeWtf8(shown, bytes).len;
                p = bytes;
                if (p == 0) return {line.begin, 0};
            }
        }
        const std::size_t at = starts[k];
        const std::optional<std::string> back =
            Decode(bytes_.substr(line.begin, at - line.begin), form_, source_.Decode);
        if (!back || *back != shown.substr(0, p)) return {line.begin, 0};
        return {at, p};
    }

    // The bytes of the last `s` bytes of text of old line `i`, when they read back as that text.
    Kept KeepTail(std::size_t i, std::size_t s) {
        const Line& line = oldBytes_[i];
        if (s == 0 || form_ == Form::Jis) return {line.end, 0};
        const std::string_view shown = Chars(shown_, oldText_[i]);
        const std::vector<std::size_t> starts = CharStarts(bytes_, line, form_);
        const std::size_t count = starts.size() - 1;
        if (count != CodePoints(shown)) return {line.end, 0};
        const std::size_t at = starts[count - CodePoints(shown.substr(shown.size() - s))];
        const std::optional<std::string> back =
            Decode(bytes_.substr(at, line.end - at), form_, source_.Decode);
        if (back && *back == shown.substr(shown.size() - s)) return {at, s};
        return {line.end, 0};
    }

    Result<std::string> Assemble() {
        // Everything to encode, in order; Shift-JIS goes to the encoder in one call.
        std::vector<std::string> encoded;
        std::size_t count = 0;
        for (const Piece& piece : pieces_) count += piece.kind == Kind::Encoded;
        encoded.reserve(count);
        if (form_ == Form::ShiftJis) {
            if (Status s = EncodeShiftJis(encoded); !s) return s.error();
        } else {
            for (const Piece& piece : pieces_) {
                if (piece.kind != Kind::Encoded) continue;
                const std::string_view part = text_.substr(piece.a, piece.b - piece.a);
                if (form_ == Form::Utf8) {
                    if (std::optional<Error> e = SurrogateError(part, encoding_)) return *e;
                    encoded.emplace_back(part);
                } else if (form_ == Form::EucJp || form_ == Form::Jis) {
                    Result<std::string> bytes =
                        form_ == Form::EucJp ? EncodeEucJp(part) : EncodeIso2022Jp(part);
                    if (!bytes) return bytes.error();
                    encoded.push_back(std::move(bytes).value());
                } else {
                    encoded.push_back(EncodeUtf16Units(part, form_ == Form::Utf16BE));
                }
            }
        }

        std::size_t size = MarkSize(encoding_) + dangling_.size();
        std::size_t next = 0;
        for (const Piece& piece : pieces_) {
            switch (piece.kind) {
                case Kind::Kept:
                    size += piece.b - piece.a;
                    break;
                case Kind::Encoded:
                    size += encoded[next++].size();
                    break;
                case Kind::Break:
                    size += BreakBytes(Line{piece.a, piece.a, piece.b}).size();
                    break;
            }
        }
        std::string out;
        out.reserve(size);
        out.append(bytes_.substr(0, MarkSize(encoding_)));
        next = 0;
        for (const Piece& piece : pieces_) {
            switch (piece.kind) {
                case Kind::Kept:
                    out.append(bytes_.substr(piece.a, piece.b - piece.a));
                    break;
                case Kind::Encoded:
                    out += encoded[next++];
                    break;
                case Kind::Break:
                    out += BreakBytes(Line{piece.a, piece.a, piece.b});
                    break;
            }
        }
        out += dangling_;
        return out;
    }

    // Joins the pieces with LF, which Shift-JIS writes as the byte 0A and never inside a
    // character, so one call to the encoder serves them all.
    Status EncodeShiftJis(std::vector<std::string>& encoded) {
        std::string joined;
        std::size_t parts = 0;
        for (const Piece& piece : pieces_) {
            if (piece.kind != Kind::Encoded) continue;
            if (parts++ > 0) joined += '\n';
            joined.append(text_.substr(piece.a, piece.b - piece.a));
        }
        if (parts == 0) return {};
        if (std::optional<Error> e = SurrogateError(joined, encoding_)) return *e;
        if (!encoder_) return Error("Shift-JIS encoder unavailable");
        Result<std::string> bytes = encoder_(joined);
        if (!bytes) return bytes.error();
        std::string_view rest = bytes.value();
        for (std::size_t k = 0; k < parts; ++k) {
            const std::size_t cut = k + 1 < parts ? rest.find('\n') : rest.size();
            if (cut == std::string_view::npos) return Error("Shift-JIS conversion error");
            encoded.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(std::min(rest.size(), cut + 1));
        }
        if (!rest.empty()) return Error("Shift-JIS conversion error");
        return {};
    }

    const Source& source_;
    const std::string_view bytes_, shown_, text_;
    const Encoding encoding_;
    const Form form_;
    const std::string_view newline_;
    const bool keepBreaks_;  // an old line's end keeps its own break
    const Encoder& encoder_;
    const std::string newlineBytes_;
    const std::string breakBytes_[3];  // CR LF, CR, LF
    std::vector<Line> oldText_, oldBytes_, newText_;
    std::string_view dangling_;
    std::vector<Piece> pieces_;
};

// True when the texts are the same but perhaps for how their line breaks are written.
bool SameLines(std::string_view a, std::string_view b) {
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && j < b.size() && a[i] == b[j] && !isBreak(a[i])) {
            ++i;
            ++j;
        }
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (!isBreak(a[i]) || !isBreak(b[j])) return false;
        i += a[i] == '\r' && i + 1 < a.size() && a[i + 1] == '\n' ? 2 : 1;
        j += b[j] == '\r' && j + 1 < b.size() && b[j + 1] == '\n' ? 2 : 1;
    }
}

// True when every line break in the bytes is `brk` (or there is none).
bool BreaksAre(std::string_view bytes, std::size_t from, Form form, std::string_view brk) {
    bool all = true;
    ForEachByteLine(bytes, from, form, [&](Line l) {
        if (l.end != l.next && bytes.substr(l.end, l.next - l.end) != brk) all = false;
    });
    return all;
}

}  // namespace

std::string ShownUtf8(std::string_view bytes) {
    if (text::IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size();) {
        const text::Decoded d = text::DecodeUtf8(bytes, i);
        if (d.cp == text::kReplacement && d.len == 1) {
            text::AppendUtf8(out, text::kReplacement);
        } else {
            out.append(bytes.substr(i, d.len));
        }
        i += d.len;
    }
    return out;
}

std::string EncodeUtf16Units(std::string_view text, bool bigEndian) {
    // No UTF-8 sequence gives more UTF-16 units than it has bytes.
    std::string out(2 * text.size(), '\0');
    char* o = out.data();
    auto unit = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        *o++ = bigEndian ? hi : lo;
        *o++ = bigEndian ? lo : hi;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            unit(b);
            ++i;
            continue;
        }
        const text::Decoded d = text::DecodeWtf8(text, i);
        i += d.len;
        if (d.cp < 0x10000) {
            unit(d.cp);  // a lone surrogate too
        } else {
            const char32_t v = d.cp - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::optional<Error> SurrogateError(std::string_view text, Encoding encoding) {
    const std::size_t at = text::FindSurrogate(text);
    if (at == std::string_view::npos) return std::nullopt;
    const char32_t cp = text::DecodeWtf8(text, at).cp;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(cp));
    return Error("対になっていないサロゲート(U+" + std::string(hex) + ")が含まれているため、" +
                 EncodingString(encoding) + "で書き込めません");
}

bool BreaksAllAre(const Source& source, std::string_view newline) {
    if (!source.Known) return true;
    const Encoding encoding = Effective(source.Encoding);
    const Form form = FormOf(encoding);
    const std::size_t mark = MarkSize(encoding);
    if (source.Bytes.size() < mark) return true;
    return BreaksAre(source.Bytes, mark, form, EncodeBreak(newline, form));
}

std::optional<Result<std::string>> EncodeKeeping(const Source& source, std::string_view text,
                                                 Encoding encoding, std::string_view newline,
                                                 bool rewriteBreaks, const Encoder& encoder) {
    encoding = Effective(encoding);
    if (!source.Known || Effective(source.Encoding) != encoding) return std::nullopt;
    const std::size_t mark = MarkSize(encoding);
    if (source.Bytes.size() < mark) return std::nullopt;
    const Form form = FormOf(encoding);
    // Unedited (the shell gives the text back with LF breaks): the file itself, when its
    // breaks are kept or already the ones to write.
    if (newline.empty() ? text == source.Shown
                        : SameLines(text, source.Shown) &&
                              (!rewriteBreaks ||
                               BreaksAre(source.Bytes, mark, form, EncodeBreak(newline, form)))) {
        return Result<std::string>(source.Bytes.str());
    }
    Writer writer(source, text, encoding, newline, rewriteBreaks, encoder);
    if (!writer.Split()) return std::nullopt;
    return writer.Write();
}

}  // namespace tamsor::document
