/*
 * Checks, as one table, where a key press is sent: to a command, to the key engine of a mode, to
 * the search of the find bar, or on to the control that has the focus. Each row pairs a key input
 * with the full decision expected for it, and the test runs Decide on the rows one after another.
 * The rows turn on the place of the focus, the key mode, the modifiers and the state of the tab.
 * The same key often appears in several places, so a change in the order of Decide's checks shows
 * up as a wrong outcome or a wrong fallback.
 */
#include "routing/decision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsor::routing {
namespace {

using namespace commands;
using settings::KeyMode;

constexpr int kVkF6 = 0x75;

struct Case {
    // Shown with a failure through the trace in the test, so it should tell the row apart from its
    // neighbours.
    std::string name;
    KeyInput in;
    Decision want;
};

// Builds an input with an open tab, since without one most rows would test nothing but the missing
// tab. The right Alt, table and Vim mode fields keep their defaults; rows that need other values
// set them on the result. The default Vim mode resolves to the scope "normal".
KeyInput key(Role role, int vk, KeyMode mode, bool ctrl = false, bool shift = false,
             bool alt = false) {
    KeyInput in;
    in.role = role;
    in.vk = vk;
    in.mode = mode;
    in.ctrl = ctrl;
    in.shift = shift;
    in.alt = alt;
    in.hasTab = true;
    return in;
}

// The command runs at once, so no scope is given.
Decision command(CommandId id) {
    return {Outcome::Command, id, {}};
}
// The scope names the bindings the engine looks in. The fallback is the command left if the engine
// declines: Ctrl+Z in Emacs mode expects scope "emacs" with undo behind it, a plain letter expects
// kCmdNone.
Decision engine(std::string scope, CommandId fallback = kCmdNone) {
    return {Outcome::OfferEngine, fallback, std::move(scope)};
}
// Like an offer to the engine, but without a scope: the search sees the key first and the fallback
// applies if it does not take it.
Decision search(CommandId fallback = kCmdNone) {
    return {Outcome::OfferSearch, fallback, {}};
}
// A default Decision means that the key is passed on, so the rows using it also pin down the
// default values of that type.
const Decision kPass{};

constexpr auto W = KeyMode::Windows;
constexpr auto E = KeyMode::Emacs;
constexpr auto V = KeyMode::Vim;
constexpr auto Doc = Role::DocumentView;

// Inputs that key() can describe go into the list directly; those needing other fields are
// appended below it. A key is best read across its rows: Ctrl+S saves in the Windows mode, is
// offered with no fallback in Emacs mode and with saving behind it in Vim mode, and never saves
// from the find field. Esc is offered to the search in the find field but hides the bar directly
// from the go-to field.
std::vector<Case> cases() {
    std::vector<Case> c = {
        // Windows mode never reaches an engine: the shortcuts or the control.
        {"windows: Ctrl+F opens the find bar", key(Doc, 'F', W, true), command(kCmdFind)},
        {"windows: a letter reaches the control", key(Doc, 'A', W), kPass},
        {"windows: Ctrl+S saves", key(Doc, 'S', W, true), command(kCmdSave)},
        {"windows: Ctrl+H opens the replace bar", key(Doc, 'H', W, true), command(kCmdReplace)},
        // Emacs mode in the document view: every key but the modifiers goes to the engine, with
        // the program-wide row as what is left when the engine declines.
        {"emacs: a letter is offered", key(Doc, 'A', E), engine("emacs")},
        {"emacs: Ctrl+S is offered, no save behind it", key(Doc, 'S', E, true), engine("emacs")},
        {"emacs: Ctrl+Z is offered with undo behind it", key(Doc, 'Z', E, true),
         engine("emacs", kCmdUndo)},
        {"emacs: Ctrl+O is offered with open behind it", key(Doc, 'O', E, true),
         engine("emacs", kCmdOpen)},
        {"emacs: Shift alone is passed on", key(Doc, 0x10, E, false, true), kPass},
        {"emacs: Ctrl alone is passed on", key(Doc, 0x11, E, true), kPass},
        {"emacs: Alt alone is passed on", key(Doc, 0x12, E, false, false, true), kPass},
        // Outside the document view Emacs mode has only the program-wide rows it keeps.
        {"emacs, table view: Ctrl+O opens", key(Role::OtherView, 'O', E, true), command(kCmdOpen)},
        {"emacs, table view: Ctrl+S is passed on", key(Role::OtherView, 'S', E, true), kPass},
        {"emacs, table view: Ctrl+Z undoes", key(Role::OtherView, 'Z', E, true), command(kCmdUndo)},
        {"emacs, table view: Ctrl+N is passed on", key(Role::OtherView, 'N', E, true), kPass},
        {"emacs, table view: F6 toggles", key(Role::OtherView, kVkF6, E), command(kCmdViewToggle)},
        // Vim: the scope is the tab's mode, the visual modes share one.
        {"vim: normal", key(Doc, 'H', V), engine("normal")},
        {"vim: Ctrl+S falls back to saving", key(Doc, 'S', V, true), engine("normal", kCmdSave)},
        // The find bar: the incremental search first, then Enter, F3 and Esc; nothing below.
        {"find field: Enter finds", key(Role::FindField, 0x0D, E), search(kCmdFindNext)},
        {"replace field: Enter replaces", key(Role::ReplaceField, 0x0D, W), search(kCmdReplaceOne)},
        {"find field: Esc hides", key(Role::FindField, 0x1B, W), search(kCmdFindClose)},
        {"find field: a letter", key(Role::FindField, 'A', W), search()},
        {"find field: Ctrl+S never saves", key(Role::FindField, 'S', W, true), search()},
        {"find field: F3 finds the next", key(Role::FindField, kVkF3, W), search(kCmdFindNext)},
        {"replace field: Shift+F3 finds the previous",
         key(Role::ReplaceField, kVkF3, W, false, true), search(kCmdFindPrevious)},
        {"find field in the Emacs mode: F3 is the search's", key(Role::FindField, kVkF3, E),
         search()},
        {"find field: Ctrl+F3 is the field's", key(Role::FindField, kVkF3, W, true), search()},
        {"find field: Alt+C toggles match case", key(Role::FindField, 'C', E, false, false, true),
         search(kCmdFindMatchCase)},
        {"replace field: Alt+W toggles whole word",
         key(Role::ReplaceField, 'W', W, false, false, true), search(kCmdFindWholeWord)},
        {"find field: Alt+R toggles regular expressions",
         key(Role::FindField, 'R', V, false, false, true), search(kCmdFindRegex)},
        {"find field: Ctrl+Alt+R is no toggle", key(Role::FindField, 'R', W, true, false, true),
         search()},
        {"find field: Ctrl+G goes to a line in the Windows mode",
         key(Role::FindField, 'G', W, true), search(kCmdGoToLine)},
        {"find field: Ctrl+G is the field's in Emacs mode", key(Role::FindField, 'G', E, true),
         search()},
        {"go-to field: Enter jumps", key(Role::GotoField, 0x0D, W), command(kCmdGoToLineJump)},
        {"go-to field: Esc hides", key(Role::GotoField, 0x1B, W), command(kCmdFindClose)},
        {"go-to field: a digit is typed", key(Role::GotoField, '5', W), kPass},
        {"go-to field: Alt+C toggles", key(Role::GotoField, 'C', W, false, false, true),
         command(kCmdFindMatchCase)},
        {"find field: Shift alone goes to the field (the Shift of the minibuffer's !)",
         key(Role::FindField, 0x10, E, false, true), kPass},
        // The cell editor.
        {"cell: Tab", key(Role::CellEditor, 0x09, W), command(kCmdCellNext)},
        {"cell: Shift+Tab moves forward too", key(Role::CellEditor, 0x09, E, false, true),
         command(kCmdCellNext)},
        {"cell: Enter", key(Role::CellEditor, 0x0D, W), command(kCmdCellCommit)},
        {"cell: Esc", key(Role::CellEditor, 0x1B, W), command(kCmdCellCancel)},
        {"cell: a letter", key(Role::CellEditor, 'A', E), kPass},
        {"cell: F3 reaches the shortcuts", key(Role::CellEditor, kVkF3, E), command(kCmdFindNext)},
        // The format window.
        {"format: Esc closes", key(Role::FormatEditor, 0x1B, E), command(kCmdFormatClose)},
        {"format: Ctrl+Enter applies", key(Role::FormatEditor, 0x0D, E, true),
         command(kCmdFormatApply)},
        {"format: Enter is the edit's", key(Role::FormatEditor, 0x0D, E), kPass},
        {"format: Ctrl+S is the window's own", key(Role::FormatEditor, 'S', W, true), kPass},
        // The AI panel.
        {"ai: Ctrl+Enter runs", key(Role::AIInputField, 0x0D, E, true), command(kCmdAIRun)},
        {"ai: Ctrl+Enter on a button is passed on", key(Role::AIOtherControl, 0x0D, E, true),
         kPass},
        {"ai: F1 is the panel's", key(Role::AIInputField, 0x70, W), kPass},
        // Other top-level windows.
        {"dialog: Ctrl+S is passed on", key(Role::OtherWindow, 'S', W, true), kPass},
    };

    // Windows reports AltGr as Ctrl and Alt together, so both are set here and only rightAlt marks
    // the key as one that types a character. Offering it to the engine would take away characters
    // that need AltGr.
    KeyInput altGr = key(Doc, 'E', E, true, false, true);
    altGr.rightAlt = true;
    c.push_back({"emacs: AltGr types", altGr, kPass});
    // The row above holds its own copy of the input, so changing the mode here does not alter it.
    altGr.mode = V;
    c.push_back({"vim: AltGr types", altGr, kPass});
    // The same two modifiers without the right Alt are a real shortcut and still reach the engine,
    // with the key list toggle as fallback.
    KeyInput leftCtrlAlt = key(Doc, 'K', E, true, false, true);
    c.push_back({"emacs: Ctrl+Alt+K with the left Alt is offered", leftCtrlAlt,
                 engine("emacs", kCmdToggleKeys)});

    // The role is still the document view, so the table flag alone must keep Ctrl+F from the Emacs
    // engine.
    KeyInput table = key(Doc, 'F', E, true);
    table.table = true;
    c.push_back({"table mode bypasses the engine", table, kPass});
    table.vk = kVkF6;
    // The input is reused and still has Ctrl set from the row before; plain F6 needs it cleared.
    table.ctrl = false;
    c.push_back({"table mode: F6 switches back", table, command(kCmdViewToggle)});

    // The tab's Vim mode and the engine's scope are not the same string: "visual-line" must come
    // out as "visual", while "insert" stays as it is.
    KeyInput visual = key(Doc, 'D', V);
    visual.vimMode = "visual-line";
    c.push_back({"vim: visual-line resolves as visual", visual, engine("visual")});
    visual.vimMode = "insert";
    c.push_back({"vim: insert", visual, engine("insert")});

    // With a tab this same input saves, as an earlier row shows, so the missing tab is the only
    // reason it is passed on.
    KeyInput noTab = key(Doc, 'S', W, true);
    noTab.hasTab = false;
    c.push_back({"no tab: passed on", noTab, kPass});
    // Running the AI panel does not depend on a tab, so its check has to come before the one that
    // passes keys on when no tab is open.
    KeyInput noTabAI = key(Role::AIInputField, 0x0D, W, true);
    noTabAI.hasTab = false;
    c.push_back({"no tab: the AI panel still runs", noTabAI, command(kCmdAIRun)});
    return c;
}

TEST(RoutingDecision, OrderOfTheSteps) {
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, which shows how far a
    // changed rule reaches.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decide(c.in), c.want);
    }
}

}  // namespace
}  // namespace tamsor::routing
