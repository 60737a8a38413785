// The Vim engine: the per-tab state machine, the one register, the commands bound to keys and
// the edits they make, all acting on an edit control through the text port.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_ids.h"
#include "port/services.h"
#include "port/text_port.h"
#include "vim/snapshot.h"
#include "vim/units.h"

namespace tamsor::keybind {
class Map;
}

namespace tamsor::vim {

enum class Mode { Normal, Insert, Visual, VisualLine, VisualBlock, Replace };
/// "normal", "insert", "visual", "visual-line", "visual-block", "replace" (the mode label and
/// the binding scope are made from it).
std::string_view ModeName(Mode mode);

enum class Operator { None, Delete, Change, Yank, Indent, Outdent, Lower, Upper, ToggleCase };

/// What the next key is taken as, whatever it is bound to: the character of f, F, t, T and r,
/// the object after i or a, the register of q and @, the keys of the command line.
enum class Await {
    None,
    Find,
    Replace,
    Object,
    Register,
    InsertRegister,
    Mark,
    Jump,
    Record,
    Play,
    CommandLine,
};

/// One step of a change as the engine saw it, kept to repeat the change: a command of the
/// table, or a key taken as the argument of the step before.
struct ChangeStep {
    std::string id;  ///< the binding id; empty for an argument
    std::string arg;
};

/// A pending insert into the first row of a rectangle, copied into the other rows when insert
/// mode ends.
struct BlockInsert {
    U16 startCP;               ///< where typing began in the first row
    std::int64_t lastRow = 0;  ///< the last row of the rectangle
    Col col;                   ///< the column at which the other rows get the text
};

/// What the control is about to type for a key the engine passed on in insert mode: the
/// selection it replaces and the text. When the next read finds exactly that change, the
/// snapshot is patched rather than rebuilt.
struct ExpectedTyping {
    port::Selection at;
    std::u16string text;
    port::Pos16 lengthBefore = 0;
};

/// A key of a macro as routing saw it: the canonical stroke and what it types.
struct MacroKey {
    std::string stroke;
    std::string typed;
    friend bool operator==(const MacroKey&, const MacroKey&) = default;
};

/// The one register of the program, shared by every tab and kept only in memory.
struct Register {
    SelectionKind Mode = SelectionKind::Character;
    /// Character-wise and line-wise: one element (a line-wise one without its final LF);
    /// rectangle: one element per row. LF stands for a line break.
    std::vector<std::u32string> Rows;
    /// The named and numbered registers: "a" to "z", "0" to "9" and "-", in that order (empty
    /// until the first is written). The register above is the unnamed one ("").
    std::vector<Register> Others;
    /// The macros "a" to "z" as recorded keys (empty until the first is recorded).
    std::vector<std::vector<MacroKey>> Macros;
};

/// The slots of Register::Others: "a" to "z", "0" to "9" and "-".
inline constexpr std::size_t kRegisterSlots = 37;

/// The slot of a register name in Register::Others ("A" is "a"); -1 for the unnamed, the
/// black hole, the clipboard and any other name.
int registerSlot(char32_t name);

/// One tab's Vim state (vimState). A value-initialised record is the initial state.
struct VimState {
    Mode mode = Mode::Normal;
    Operator pending = Operator::None;  ///< the operator waiting for its motion
    std::int64_t count = 0;             ///< the count being typed, at most 9999
    std::int64_t operatorCount = 0;     ///< the count typed before the pending operator
    bool gotoPending = false;           ///< the first key of "goto-prefix" was seen
    Cp anchor;                          ///< fixed end of a visual selection
    Cp head;                            ///< the moving end, where the caret was last put
    Col goal;                           ///< column kept across vertical motions
    bool goalSet = false;
    U16 lastDestination;  ///< where setVimCursor last put the caret
    /// The cached snapshot and the port revision it matches; patched by the engine's own
    /// edits and by the changes the port reports (ChangesSince) when the revision moved under
    /// it, read again into its own memory when the port cannot tell.
    std::optional<Snapshot> text;
    std::uint64_t revision = 0;
    std::optional<ExpectedTyping> typing;
    std::optional<BlockInsert> blockInsert;
    U16 insertStart;     ///< where the current insert began
    bool quote = false;  ///< the next key is inserted literally

    Await await = Await::None;  ///< the next key is an argument
    char awaitKind = 0;         ///< f F t T (Find), i a (Object)
    /// Marks "a" to "z" as Vim keeps them, a row (-1 for none) and a column in code points:
    /// rows follow the engine's edits and its typing, and a mark whose row is deleted is
    /// gone. Where the last jump left from ('' and ``).
    std::vector<std::int64_t> markRows = std::vector<std::int64_t>(26, -1);
    std::vector<std::int64_t> markCols = std::vector<std::int64_t>(26, 0);
    Cp jumpFrom;
    bool hasJump = false;
    char32_t registerName = 0;     ///< the register typed after ", for the next command
    char findKind = 0;             ///< the last character search (f F t T), for ; and ,
    std::string findChar;          ///< and its character
    std::int64_t insertCount = 1;  ///< the count of the command that began the insert

    // Repeat. The steps of the change being made, from its first key in normal mode to the
    // key that ends it (the operator's motion, or Esc after its insert); the last complete
    // change with its count and the text its insert typed.
    std::vector<ChangeStep> steps;
    bool recording = false;
    std::uint64_t recordRevision = 0;
    std::int64_t changeCount = 0;  ///< the count the change ran with; 0 for none typed
    std::vector<ChangeStep> lastChange;
    std::int64_t lastChangeCount = 0;
    std::u32string lastInserted;
    bool replaying = false;
    bool insertOpen = false;   ///< the insert began with o or O (a count repeats whole rows)
    std::u32string typedText;  ///< what the last insert typed, set when it ended
    U16 lastInsert;            ///< where the last insert ended (gi)
    bool hasLastInsert = false;
    Mode lastVisualMode = Mode::Normal;  ///< the last visual selection (gv); Normal for none
    Cp lastVisualAnchor;
    Cp lastVisualHead;

    // Searches. The word * or # searched for, whole (n and N search it again while it is set),
    // and the direction of the last search (? and #: n goes backward).
    std::u32string searchWord;
    bool searchBackward = false;

    // Macros. The register being recorded (0 for none) and the keys so far; the macro to play
    // once the key that asked for it is done (KeyEngine plays it through the routing); the
    // last one played (@@). A command that fails sets `failed`, which stops a playing macro.
    char32_t recordingMacro = 0;
    std::vector<MacroKey> macroKeys;
    char32_t playMacro = 0;
    std::int64_t playCount = 0;
    char32_t lastMacro = 0;
    int playing = 0;
    std::int64_t playBudget = 0;  ///< keys a macro may still play before it is stopped
    bool failed = false;

    // The command line (":") being typed, the application commands an Ex command asks for
    // (taken by KeyEngine), and a message the footer shows until the next key.
    std::string commandLine;
    std::vector<commands::CommandId> requests;
    std::string exPath;    ///< the file of ":e path" and ":w path" (kCmdVimEdit, kCmdVimWriteTo)
    bool exForce = false;  ///< ":w! path": an existing file may be overwritten
    std::string message;

    // Replace mode: what each typed character replaced, most recent last (empty for a
    // character typed past the row's end), so that Backspace restores it.
    std::vector<std::u32string> replaced;

    void clearPrefix() {
        pending = Operator::None;
        count = 0;
        operatorCount = 0;
        gotoPending = false;
        await = Await::None;
        awaitKind = 0;
    }
    bool visual() const {
        return mode == Mode::Visual || mode == Mode::VisualLine || mode == Mode::VisualBlock;
    }
};

/// What a command needs besides the tab's state: the tab's document view, the program's
/// services and register, and how many tabs are open (":q" on the last one closes the window).
struct Context {
    port::TextPort& port;
    port::Services& services;
    Register& reg;
    int tabs = 1;
    /// The key bindings a macro is played through; without them a macro does not play.
    const keybind::Map* map = nullptr;
};

/// What a command asked of the application: command ids run by the shell in order, stopping
/// at the first that fails or is cancelled (":wq" closes only after the save succeeded).
struct Outcome {
    bool handled = false;
    std::vector<commands::CommandId> commands;
};

/// The size above which a put is refused (the register times the count, in UTF-8 bytes plus
/// one per row).
inline constexpr std::int64_t kPasteLimit = 67108864;
inline constexpr std::string_view kPasteTooLarge = "貼り付けるテキストが大きすぎます。";

// State and cursor.

/// The tab's current snapshot: the cached one when the port has not changed since, the cached
/// one patched when the only change is the expected typing, else a new one built from the
/// port's text.
const Snapshot& vimBuffer(VimState& s, const port::TextPort& port);
/// Notes that the control is about to type `text` at its selection (insert mode).
void expectTyping(VimState& s, const port::TextPort& port, std::u16string text);
/// Back to the initial state; a visual selection collapses to the head.
void resetVim(VimState& s, port::TextPort& port);
/// Where the block caret is drawn.
U16 vimCaret(VimState& s, const port::TextPort& port);
/// The rows of the rectangle in "visual-block", as control ranges; empty in other modes.
std::vector<U16Span> vimBlockSpans(VimState& s, const port::TextPort& port);
/// The spans the current visual selection covers with the given head.
std::vector<CpSpan> selection(const VimState& s, const Snapshot& t, Cp head);
/// Puts the caret (and in "visual" and "visual-line" the selection) at a position.
void setVimCursor(VimState& s, port::TextPort& port, const Snapshot& t, Cp pos);
/// Keeps a position in view without touching the selection.
void scrollVimHead(port::TextPort& port, U16 pos);
/// The position a command starts from: the head in the visual modes, else the caret (a caret
/// moved by someone else drops the goal column).
Cp vimPosition(VimState& s, const port::TextPort& port, const Snapshot& t);
/// Rows in half a page: 25 visible lines give 13, one gives 1.
std::int64_t vimPageRows(const port::TextPort& port);

/// What the footer shows beside the mode: the command line being typed, a message of the last
/// Ex command, or "recording @a" while a macro is recorded; empty for nothing.
std::string vimStatus(const VimState& s);

/// Runs a command line (without its ":"): ranges, ":N", ":s", ":w", ":q", ":wq", ":x", ":q!",
/// ":e path", ":w path".
Outcome vimExCommand(VimState& s, Context& c, std::string_view line);

/// Replace mode: the key's character replaces the one under the caret (Enter breaks the row,
/// Backspace restores); false for a key it does not take.
bool vimReplaceKey(VimState& s, Context& c, std::string_view stroke, std::string_view typed);

// Keys that did not resolve to a command.

/// A key without a binding: whether Vim swallows it (digits become the count).
bool vimTextKey(VimState& s, std::string_view stroke);
struct QuotedKey {
    bool handled = false;
    bool swallow = false;
};
/// The key after "insert-quote": inserted literally. An empty stroke is a modifier alone.
QuotedKey vimQuotedKey(VimState& s, port::TextPort& port, std::string_view stroke);

/// A key taken as the argument of the command before it (f, t, r, i, a, the goto prefix);
/// false when the engine is not waiting for one.
bool vimArgument(VimState& s, Context& c, std::string_view stroke, std::string_view typed);

// Commands.

/// Runs a command of the binding table; not handled (nothing changed) for an unknown id.
Outcome vimCommand(VimState& s, Context& c, std::string_view id);
/// The insert-mode edits; false for any other id.
bool vimInsertCommand(VimState& s, Context& c, std::string_view id);

// Edits.

/// Moves the marks' rows behind an edit that replaced [start, end) with `with`; a mark whose
/// whole row the edit deleted is gone.
void vimMoveMarks(VimState& s, const Snapshot& before, Cp start, Cp end, std::u32string_view with);
/// The same for an edit whose text holds `added` line breaks.
void vimMoveMarkRows(VimState& s, const Snapshot& before, Cp start, Cp end, std::int64_t added);
/// Reads the port's whole text into the snapshot again, in pieces and in its own memory.
void vimReadSnapshot(VimState& s, const port::TextPort& port);

/// Runs the function as one undo step of the control.
void vimEditGroup(port::TextPort& port, const std::function<void()>& edit);
/// Replaces a span (LF in the text stands for a line break) and patches the snapshot.
void vimReplace(VimState& s, port::TextPort& port, CpSpan span, std::u32string_view with);
/// One replacement of many sorted, disjoint row edits.
struct RowEdit {
    CpSpan span;
    std::u32string text;
};
/// Applies all edits as one replacement from the first edit's start to the last one's end.
/// The unchanged stretches between them are taken from `whole` (the port's whole text, when
/// the caller holds it already) or read from the port.
void vimReplaceRows(VimState& s, port::TextPort& port, const std::vector<RowEdit>& edits,
                    const std::u16string* whole = nullptr);
/// Delete, change or yank of spans of a kind: fills the register, sets mode and caret.
void vimOperate(VimState& s, Context& c, Operator op, SelectionKind kind,
                const std::vector<CpSpan>& spans);
/// Copies what was typed into the first row of a rectangle into its other rows; gives the
/// caret's position, where the caller puts the caret back (the control's caret has moved to
/// the last copy).
Cp finishVimBlockInsert(VimState& s, port::TextPort& port, Cp caret, const BlockInsert& b);
/// Indent (one tab) or outdent the rows, the empty ones left alone; the caret goes to the
/// first non-blank of the first row.
void vimShiftRows(VimState& s, Context& c, std::int64_t first, std::int64_t last, bool right);
/// Changes the case of a span (lower, upper, toggled); the caret goes to `caret`.
void vimCase(VimState& s, Context& c, CpSpan span, Operator op, Cp caret);
/// Joins `count` rows from the caret's row (at least two); with spaces as J, or as gJ.
/// False when there is no row below.
bool vimJoin(VimState& s, Context& c, std::int64_t row, std::int64_t count, bool spaces);

/// Keeps what an operator took in the registers (the named one, or as Vim does without one).
void vimStore(VimState& s, Context& c, Operator op, const Snapshot& t, SelectionKind kind,
              const std::vector<CpSpan>& spans);
/// The contents of a register by name (0 or '"' the unnamed one, '+' and '*' the clipboard);
/// false when it is empty or there is no such register.
bool vimReadRegister(Context& c, char32_t name, Register& out);

/// Puts the register after or before a position (or over the visual selection), count times.
void vimPaste(VimState& s, Context& c, Cp pos, bool after, std::int64_t count);

}  // namespace tamsor::vim
