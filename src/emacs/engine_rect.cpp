// The Emacs engine's rectangles (the columns between the point and the mark on every line of
// the region) and registers.
#include <algorithm>

#include "emacs/engine.h"
#include "emacs/engine_step.h"
#include "text/utf.h"

namespace tamsor::emacs {

namespace {

constexpr char16_t kCR = u'\r';

/// The next tab stop after a column.
std::int64_t nextColumn(const Text& text, Pos16 pos, std::int64_t column) {
    return text.units()[static_cast<std::size_t>(pos)] == u'\t' ? column - column % 8 + 8
                                                                : column + 1;
}

}  // namespace

State::Columns State::columnsAt(const Text& text, Pos16 lineStart, std::int64_t column) const {
    // The first position at or past the column, and the column it has (short lines end early).
    Pos16 p = lineStart;
    std::int64_t c = 0;
    while (p < text.Length() && text.units()[static_cast<std::size_t>(p)] != kCR && c < column) {
        c = nextColumn(text, p, c);
        p = text.Next(p);
    }
    return {p, c};
}

bool State::rectangle(Context& ctx, Step& s, Rect& r) {
    Pos16 a = s.point;
    Pos16 b = s.point;
    if (s.start != s.end) {
        a = s.start;
        b = s.end;
    } else if (hasMark_) {
        b = s.text->Clamp(mark_);
    } else {
        return false;
    }
    (void)ctx;
    const Text& text = *s.text;
    r.first = text.LineStart(std::min(a, b));
    r.last = text.LineStart(std::max(a, b));
    const std::int64_t ca = text.Column(a);
    const std::int64_t cb = text.Column(b);
    r.left = std::min(ca, cb);
    r.right = std::max(ca, cb);
    r.start = std::min(a, b);
    return true;
}

void State::rectangleCommand(Context& ctx, Step& s) {
    Rect r;
    if (!rectangle(ctx, s, r)) return;
    marked_ = false;
    rectMark_ = false;
    std::vector<std::u16string> killed;
    // Line by line from the last, so that the earlier lines keep their positions.
    std::vector<Pos16> lines;
    for (Pos16 line = r.first;;) {
        lines.push_back(line);
        if (line >= r.last) break;
        line = text_->LineEnd(line) + 1;
    }
    const std::int64_t width = r.right - r.left;
    const Pos16 lastStart = lines.back();  // edits on earlier lines come after it
    Pos16 fromEnd = 0;  // string-rectangle: the point's distance from the end of the text
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const Text& text = *text_;
        const Columns from = columnsAt(text, *it, r.left);
        const Columns to = columnsAt(text, *it, r.right);
        const bool reaches = from.column >= r.left && from.pos <= to.pos;
        std::u16string part;
        if (reaches) {
            part = std::u16string(text.units().substr(static_cast<std::size_t>(from.pos),
                                                      static_cast<std::size_t>(to.pos - from.pos)));
        }
        switch (s.command) {
            case Command::KillRectangle:
            case Command::CopyRectangle:
                if (reaches && to.column < r.right) {
                    part.append(static_cast<std::size_t>(r.right - to.column), u' ');
                }
                // A line that ends before the rectangle gives blanks of its width.
                killed.insert(
                    killed.begin(),
                    reaches ? part : std::u16string(static_cast<std::size_t>(width), u' '));
                if (s.command == Command::KillRectangle && reaches && to.pos > from.pos) {
                    edit(ctx, from.pos, to.pos, u"");
                }
                break;
            case Command::OpenRectangle:
                if (from.column == r.left) {
                    edit(ctx, from.pos, from.pos,
                         std::u16string(static_cast<std::size_t>(width), u' '));
                }
                break;
            case Command::ClearRectangle:
                if (from.column == r.left) {
                    // A line that ends inside the rectangle loses its end; the others get
                    // blanks in place of the rectangle's text.
                    const Pos16 end = text.LineEnd(*it);
                    const bool endsInside = to.pos == end && to.column <= r.right;
                    edit(ctx, from.pos, to.pos,
                         endsInside ? std::u16string()
                                    : std::u16string(static_cast<std::size_t>(width), u' '));
                }
                break;
            case Command::StringRectangle: {
                // The string replaces the rectangle on every line (short lines are filled).
                std::u16string with;
                Pos16 at = from.pos;
                if (from.column < r.left) {
                    with.append(static_cast<std::size_t>(r.left - from.column), u' ');
                }
                with += rectString_;
                edit(ctx, at, reaches ? to.pos : at, with);
                if (it == lines.rbegin()) {
                    fromEnd = text_->Length() - (at + static_cast<Pos16>(with.size()));
                }
                break;
            }
            default:
                break;
        }
    }
    if (s.command == Command::KillRectangle || s.command == Command::CopyRectangle) {
        ctx.shared.rectangle = std::move(killed);
    }
    if (s.command == Command::StringRectangle) {
        // After the string on the last line.
        point_ = text_->Length() - fromEnd;
        select(ctx.view, point_, point_);
        return;
    }
    if (s.command == Command::CopyRectangle) {
        point_ = s.point;
    } else if (s.command == Command::OpenRectangle) {
        point_ = r.start;
    } else {
        // Killing and clearing end on the last line at the rectangle's left column.
        const Pos16 lastLine = text_->LineStart(std::min(lastStart, text_->Length()));
        point_ = columnsAt(*text_, lastLine, r.left).pos;
    }
    select(ctx.view, point_, point_);
}

void State::yankRectangle(Context& ctx, Step& s) {
    const std::vector<std::u16string>& lines = ctx.shared.rectangle;
    if (lines.empty()) return;
    marked_ = false;
    rectMark_ = false;
    pushMark(s.point);
    const std::int64_t column = s.text->Column(s.point);
    Pos16 p = s.point;
    bool first = true;
    for (const std::u16string& line : lines) {
        if (!first) {
            // The next line (made when the text ends), filled with blanks up to the column.
            const Text& text = *text_;
            Pos16 end = text.LineEnd(p);
            if (end >= text.Length()) {
                edit(ctx, end, end, std::u16string(1, kCR));
            }
            const Pos16 next = text_->LineEnd(p) + 1;
            const Columns at = columnsAt(*text_, next, column);
            p = at.pos;
            if (at.column < column) {
                const std::u16string fill(static_cast<std::size_t>(column - at.column), u' ');
                edit(ctx, p, p, fill);
                p += static_cast<Pos16>(fill.size());
            }
        }
        first = false;
        edit(ctx, p, p, line);
        p += static_cast<Pos16>(line.size());
    }
    point_ = p;
    select(ctx.view, p, p);
}

void State::rectangleMark(Context& ctx, Step& s) {
    // The region is the rectangle; the selection shows the stream between its corners.
    if (!hasMark_ || mark_ != s.point) pushMark(s.point);
    point_ = s.point;
    marked_ = true;
    rectMark_ = true;
    select(ctx.view, s.point, s.point);
}

void State::StringRectangle(Context& ctx, std::u16string_view text) {
    const Text& t = Buffer(ctx.view);
    const PointAndSelection ps = ReadPoint(ctx.view, t);
    Step s{Command::StringRectangle,
           &t,
           ps.point,
           ps.start,
           ps.end,
           1,
           false,
           false,
           last_,
           false,
           {}};
    last_ = Command::StringRectangle;
    rectString_ = std::u16string(text);
    rectangleCommand(ctx, s);
}

// Registers -----------------------------------------------------------------------------------

void State::registerCommand(Context& ctx, Command command, char32_t name) {
    const Text& text = Buffer(ctx.view);
    const PointAndSelection ps = ReadPoint(ctx.view, text);
    Register& reg = ctx.shared.registers[name];
    switch (command) {
        case Command::CopyToRegister: {
            Pos16 from = ps.start;
            Pos16 to = ps.end;
            if (from == to) {
                if (!hasMark_) return;
                from = std::min(ps.point, text.Clamp(mark_));
                to = std::max(ps.point, text.Clamp(mark_));
            }
            reg = {};
            reg.text = text::Utf16ToWtf8(text.units().substr(static_cast<std::size_t>(from),
                                                             static_cast<std::size_t>(to - from)));
            reg.hasText = true;
            marked_ = false;
            point_ = ps.point;
            select(ctx.view, point_, point_);
            break;
        }
        case Command::PointToRegister:
            reg = {};
            reg.owner = this;
            positions_[name] = ps.point;
            break;
        case Command::InsertRegister: {
            std::u16string units;
            if (reg.hasText) {
                units = text::Wtf8ToUtf16(reg.text);
            } else if (reg.owner == this && positions_.count(name)) {
                units = text::Utf8ToUtf16(std::to_string(positions_[name] + 1));
            } else {
                return;  // "Register does not contain text"
            }
            // The mark before the inserted text, the point after it.
            marked_ = false;
            edit(ctx, ps.start, ps.end, units);
            pushMark(ps.start);
            point_ = ps.start + static_cast<Pos16>(units.size());
            select(ctx.view, point_, point_);
            break;
        }
        case Command::JumpToRegister:
            if (reg.owner != this || !positions_.count(name)) return;  // another tab's, or none
            Move(ctx.view, text.Clamp(positions_[name]));
            break;
        default:
            break;
    }
}

}  // namespace tamsor::emacs
