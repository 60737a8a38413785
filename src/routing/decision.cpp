// The routing decision.
#include "routing/decision.h"

#include "commands/shortcuts.h"
#include "keybind/resolver.h"

namespace tamsor::routing {
namespace {

using commands::CommandId;
using settings::KeyMode;

Decision pass() {
    return {};
}

Decision consumeBy(CommandId id) {
    return {Outcome::Command, id, {}};
}

bool isModifierKey(int vk) {
    return vk == kVkShift || vk == kVkControl || vk == kVkMenu;
}

// Alt+C, Alt+W and Alt+R in the find bar: its three option toggles; Ctrl+G in the Windows mode
// opens the go-to-line field from the bar's fields too.
CommandId findOptionKey(const KeyInput& in) {
    if (in.ctrl && !in.alt && !in.shift && in.vk == 'G' && in.mode == KeyMode::Windows) {
        return commands::kCmdGoToLine;
    }
    if (!in.alt || in.ctrl) return commands::kCmdNone;
    switch (in.vk) {
        case 'C':
            return commands::kCmdFindMatchCase;
        case 'W':
            return commands::kCmdFindWholeWord;
        case 'R':
            return commands::kCmdFindRegex;
        default:
            return commands::kCmdNone;
    }
}

}  // namespace

Decision ShortcutDecision(const KeyInput& in) {
    const CommandId id = commands::ProgramShortcut(in.vk, in.ctrl, in.shift, in.alt, in.mode);
    if (id == commands::kCmdNone) return pass();
    return consumeBy(id);
}

Decision Decide(const KeyInput& in) {
    // 1. The AI panel's controls keep every key except the run key of its two input fields.
    if (in.role == Role::AIInputField || in.role == Role::AIOtherControl) {
        if (in.role == Role::AIInputField && in.ctrl && in.vk == kVkEnter) {
            return consumeBy(commands::kCmdAIRun);
        }
        return pass();
    }
    // 2. The format window's edit: Esc closes without merging, Ctrl+Enter merges.
    if (in.role == Role::FormatEditor) {
        if (in.vk == kVkEscape) return consumeBy(commands::kCmdFormatClose);
        if (in.vk == kVkEnter && in.ctrl) return consumeBy(commands::kCmdFormatApply);
    }
    // 3. Without a tab nothing below applies.
    if (!in.hasTab) return pass();
    // 4. The cell editor: Tab (with or without Shift) moves on, Enter commits, Esc abandons.
    if (in.role == Role::CellEditor) {
        if (in.vk == kVkTab) return consumeBy(commands::kCmdCellNext);
        if (in.vk == kVkEnter) return consumeBy(commands::kCmdCellCommit);
        if (in.vk == kVkEscape) return consumeBy(commands::kCmdCellCancel);
    }
    // 5. The find bar's fields: the incremental search first, then Enter, F3 (with Shift:
    // backward; the focus stays in the field after a match is found, so F3 goes on from it
    // there too, except in the Emacs mode, whose incremental search has its own keys) and Esc;
    // nothing below sees their keys.
    // A modifier pressed alone is no answer to the Emacs minibuffer's questions (the Shift of
    // "!" must not end them): it goes on to the field.
    if (in.role == Role::FindField || in.role == Role::ReplaceField) {
        if (isModifierKey(in.vk)) return pass();
        CommandId fallback = commands::kCmdNone;
        if (in.vk == kVkEnter) {
            fallback =
                in.role == Role::ReplaceField ? commands::kCmdReplaceOne : commands::kCmdFindNext;
        } else if (in.vk == kVkEscape) {
            fallback = commands::kCmdFindClose;
        } else if (in.vk == kVkF3 && !in.ctrl && !in.alt && in.mode != KeyMode::Emacs) {
            fallback = in.shift ? commands::kCmdFindPrevious : commands::kCmdFindNext;
        }
        if (const CommandId option = findOptionKey(in)) fallback = option;
        return {Outcome::OfferSearch, fallback, {}};
    }
    // The go-to-line field: Enter jumps, Esc closes the bar, Alt+C/W/R toggle the options.
    if (in.role == Role::GotoField) {
        if (in.vk == kVkEnter) return consumeBy(commands::kCmdGoToLineJump);
        if (in.vk == kVkEscape) return consumeBy(commands::kCmdFindClose);
        if (const CommandId option = findOptionKey(in)) return consumeBy(option);
        return pass();
    }
    // 6. Keys of other top-level windows (dialogs, the binding editor, the format window) are
    // theirs.
    if (in.role == Role::OtherWindow || in.role == Role::FormatEditor) return pass();
    // 7. The keyboard engine of the document view.
    if (in.role == Role::DocumentView && !in.table && in.mode != KeyMode::Windows) {
        if (isModifierKey(in.vk)) return pass();
        // AltGr (Ctrl+Alt with the right Alt key) always types its character.
        if (in.ctrl && in.alt && in.rightAlt) return pass();
        std::string scope =
            in.mode == KeyMode::Vim ? keybind::BindingScope(in.vimMode) : std::string("emacs");
        return {Outcome::OfferEngine, ShortcutDecision(in).command, std::move(scope)};
    }
    // 8. The program-wide shortcuts.
    return ShortcutDecision(in);
}

}  // namespace tamsor::routing
