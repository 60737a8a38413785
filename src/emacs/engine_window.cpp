// The Emacs engine: keyboard macros (the engine's side: starting, ending, asking for a run) and
// the commands that act on the window (recenter-top-bottom, move-to-window-line).
#include <algorithm>
#include <string>

#include "emacs/engine.h"
#include "emacs/engine_step.h"
#include "text/utf.h"

namespace tamsor::emacs {

// Keyboard macros ------------------------------------------------------------------------------

void State::kbdMacro(Context& ctx, Step& s) {
    KbdMacro& m = ctx.shared.macro;
    Command c = s.command;
    if (c == Command::StartMacroOrInsertCounter) {
        if (m.Recording() || m.Playing()) {
            // F3 inside a macro inserts the counter and counts on.
            const std::u16string digits = text::Utf8ToUtf16(std::to_string(m.counter));
            ++m.counter;
            marked_ = false;
            edit(ctx, s.point, s.point, digits);
            point_ = s.point + static_cast<Pos16>(digits.size());
            select(ctx.view, point_, point_);
            return;
        }
        c = Command::StartKbdMacro;
    } else if (c == Command::EndOrCallMacro) {
        // F4 ends a recording, else runs the macro (F4 again runs it again).
        c = m.Recording() ? Command::EndKbdMacro : Command::CallLastKbdMacro;
        if (c == Command::CallLastKbdMacro) {
            if (m.Defined()) {
                m.Request(s.n, false);
                s.effect.command = commands::kCmdEmacsKbdMacro;
            }
            return;
        }
    }
    switch (c) {
        case Command::StartKbdMacro:
            if (s.rawArgument && m.Defined() && !m.Recording() && !m.Playing()) {
                // Ctrl+U: the recording appends to the last macro, which runs once first (as
                // if typed again); Ctrl+U Ctrl+U appends without running it.
                m.Start(true);
                if (s.n == 4) {
                    m.Request(1, false);
                    s.effect.command = commands::kCmdEmacsKbdMacro;
                }
            } else if (m.Start() && s.hadArgument && !s.rawArgument) {
                m.counter = s.n;  // a number sets the counter
            }
            break;
        case Command::EndKbdMacro:
            // With an argument the macro runs again until it has run that often in all
            // (0: until a command fails).
            if (!m.End() || s.n == 1) return;
            if (s.n != 1) {
                m.Request(s.n == 0 ? 0 : s.n - 1, false);
                s.effect.command = commands::kCmdEmacsKbdMacro;
            }
            break;
        case Command::CallLastKbdMacro:
            // C-x e ends a recording first; afterwards a lone "e" runs the macro once more.
            m.End();
            if (!m.Defined()) return;
            m.Request(s.n, true);
            s.effect.command = commands::kCmdEmacsKbdMacro;
            break;
        default:
            break;
    }
}

void PlayMacro(Shared& shared, const std::function<void(const MacroKey&)>& feed) {
    shared.macro.Play([&](const MacroKey& key) {
        feed(key);
        if (shared.search.Running() && shared.search.Label() == kNotFoundLabel) {
            shared.macro.Fail();
        }
    });
}

// The window -----------------------------------------------------------------------------------

int WindowRow(int lines, int cycle, bool hasArgument, std::int64_t n) {
    lines = std::max(1, lines);
    if (hasArgument) {
        const std::int64_t row = n < 0 ? lines + n : n;
        return static_cast<int>(std::clamp<std::int64_t>(row, 0, lines - 1));
    }
    switch (cycle % 3) {
        case 1:
            return 0;
        case 2:
            return lines - 1;
        default:
            return lines / 2;
    }
}

void State::recenter(Context& ctx, Step& s) {
    // A run of C-l goes middle, top, bottom, and round again; the point stays.
    cycle_ = s.prevLast == Command::RecenterTopBottom ? cycle_ + 1 : 0;
    const int row = WindowRow(ctx.view.VisibleLines(), cycle_, s.hadArgument, s.n);
    ctx.view.ScrollToLine(std::max(0, ctx.view.LineOf(s.point) - row));
}

void State::windowLine(Context& ctx, Step& s) {
    // A run of M-r goes to the start of the window's middle line, its top line, its bottom line.
    cycle_ = s.prevLast == Command::MoveToWindowLine ? cycle_ + 1 : 0;
    const int row = WindowRow(ctx.view.VisibleLines(), cycle_, s.hadArgument, s.n);
    const int first = ctx.view.FirstVisibleLine();
    const int last = ctx.view.LineOf(s.text->Length());
    const int line = std::min(first + row, last);
    // Keep the view where it is: the line is in view already.
    Move(ctx.view, s.text->Clamp(ctx.view.LineStart(line)));
}

}  // namespace tamsor::emacs
