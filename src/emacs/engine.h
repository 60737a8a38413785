// The Emacs command engine: one State per tab (point, mark, region, prefix argument, goal column,
// kill chain, yank range) acting on a document view through the text port, and the program-wide
// Shared record (kill ring, clipboard sequence number, incremental search).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_ids.h"
#include "emacs/kbd_macro.h"
#include "emacs/kill_ring.h"
#include "emacs/minibuffer.h"
#include "emacs/search.h"
#include "emacs/text.h"
#include "port/services.h"
#include "port/text_port.h"

namespace tamsor::emacs {

/// The largest magnitude of a prefix argument.
inline constexpr std::int64_t kMaxArgument = 10000;

/// The commands of the Emacs table, "-altkey" rows folded into their command.
enum class Command : std::uint8_t {
    None,  ///< no command yet, or a key without a binding
    ForwardChar,
    BackwardChar,
    NextLine,
    PreviousLine,
    BeginningOfLine,
    EndOfLine,
    ForwardWord,
    BackwardWord,
    BeginningOfBuffer,
    EndOfBuffer,
    ScrollUp,
    ScrollDown,
    SetMark,
    ExchangePointAndMark,
    MarkWholeBuffer,
    DeleteChar,
    OpenLine,
    TransposeChars,
    KillLine,
    KillWord,
    BackwardKillWord,
    KillRegion,
    CopyRegion,
    Yank,
    YankPop,
    Undo,
    KeyboardQuit,
    UniversalArgument,
    SearchForward,
    SearchBackward,
    SaveBuffer,
    WriteFile,
    FindFile,
    SwitchBuffer,
    ListBuffers,
    KillBuffer,
    Exit,
    DescribeBindings,
    // Case and transposing.
    UpcaseWord,
    DowncaseWord,
    CapitalizeWord,
    UpcaseRegion,
    DowncaseRegion,
    TransposeWords,
    TransposeLines,
    // Whitespace and lines.
    DeleteHorizontalSpace,
    JustOneSpace,
    DeleteIndentation,
    DeleteBlankLines,
    BackToIndentation,
    ZapToChar,
    QuotedInsert,
    // Motion.
    ForwardParagraph,
    BackwardParagraph,
    ForwardSexp,
    BackwardSexp,
    // Undo.
    UndoRedo,
    // Reading in the minibuffer.
    GotoLine,
    QueryReplace,
    QueryReplaceRegexp,
    ExecuteExtendedCommand,
    DabbrevExpand,
    // Rectangles and registers.
    KillRectangle,
    CopyRectangle,
    YankRectangle,
    StringRectangle,
    OpenRectangle,
    ClearRectangle,
    RectangleMark,
    CopyToRegister,
    InsertRegister,
    PointToRegister,
    JumpToRegister,
    // Keyboard macros.
    StartKbdMacro,
    EndKbdMacro,
    CallLastKbdMacro,
    StartMacroOrInsertCounter,
    EndOrCallMacro,
    // The window.
    RecenterTopBottom,
    MoveToWindowLine,
    ReopenClosedTab,
    FindInFiles,
    Kill,  ///< `last` after a kill that put text into the ring (copy-region excepted)
};

/// The command of an identifier of the table ("-altkey" rows give their command), or None.
Command CommandFor(std::string_view id);

class State;

/// A register: a text, or a position in one tab (kept by that tab's state, following edits).
struct Register {
    std::string text;  ///< WTF-8, CR breaks
    bool hasText = false;
    const State* owner = nullptr;  ///< the tab whose position it is
};

/// What the program keeps once for all tabs.
struct Shared {
    KillRing ring;                    ///< entries in WTF-8 (lone surrogates survive), CR breaks
    std::uint32_t clipboardSeen = 0;  ///< the clipboard sequence number last seen
    Search search;                    ///< the one incremental search
    Minibuffer minibuffer;            ///< the one reading command (goto-line, query-replace)
    std::vector<std::u16string> rectangle;  ///< the last killed rectangle, one text per line
    std::map<char32_t, Register> registers;
    KbdMacro macro;  ///< the keyboard macro, recorded and played by whoever routes keys
    /// The texts of the other tabs, for M-/ once the tab's own words are used up (CR breaks);
    /// the shell sets it, tests may.
    std::function<std::vector<std::u16string>()> otherTexts;
};

/// Everything a command reaches: the tab's document view, the program's services and the shared
/// record.
struct Context {
    port::TextPort& view;
    port::Services& services;
    Shared& shared;
};

/// What a command asks of the shell after it ran.
struct Effect {
    bool known = false;                                ///< the identifier is a command of the table
    commands::CommandId command = commands::kCmdNone;  ///< an application command to run
    friend bool operator==(const Effect&, const Effect&) = default;
};

/// The point and the selection as readPoint gives them.
struct PointAndSelection {
    Pos16 point = 0;
    Pos16 start = 0;
    Pos16 end = 0;
};

/// One tab's Emacs state (emacsState). Its text is a copy of the view's, patched with the
/// engine's own edits and read again only when the view's revision moved under it.
class State {
public:
    /// emacsBuffer: the text of the view, read when the copy is missing, patched from the
    /// view's account of the changes (ChangesSince) when it is stale, or read again into its
    /// own memory when the view cannot tell. A different view than before clears the whole
    /// state first.
    const Text& Buffer(port::TextPort& view);

    /// readPoint: the point and the selection, dropping the region when the user changed the
    /// selection by other means.
    PointAndSelection ReadPoint(port::TextPort& view, const Text& text);

    /// move: the point goes to pos; an active region follows it.
    void Move(port::TextPort& view, Pos16 pos);

    /// runEmacsAction.
    Effect Run(Context& ctx, std::string_view id);
    Effect Run(Context& ctx, Command command);

    /// emacsArgumentKey: takes a canonical stroke into a pending argument ("0".."9", "-").
    bool ArgumentKey(port::Services& services, std::string_view stroke);
    /// The first look at a key: the character a pending zap-to-char or quoted-insert reads,
    /// else a digit or "-" of a pending argument.
    bool ArgumentKey(Context& ctx, std::string_view stroke, std::string_view typed);
    /// A command reads the next key as a character (zap-to-char, quoted-insert).
    bool Reading() const { return reading_ != Command::None; }

    /// emacsUnboundKey: a stroke without a binding and the text it types (Caps Lock applied).
    /// True when the key was dealt with (typed `count` times or swallowed).
    bool UnboundKey(Context& ctx, std::string_view stroke, std::string_view typed);

    /// emacsUnbound: ends the region, the argument, the vertical run and the kill chain.
    void Unbound(port::Services& services);

    /// resetEmacs: clears the whole state; ends the incremental search when it belongs to this
    /// tab (true then: the shell hides the find bar).
    bool Reset(Shared& shared);

    /// The footer label (emacsModeLabel); "Emacs" for no tab is ModeLabel(nullptr).
    std::string ModeLabel() const;

    /// count: the signed argument when one is pending, else 1.
    std::int64_t Count() const;

    bool HasArgument() const { return hasArgument_; }
    bool Marked() const { return marked_; }
    bool HasMark() const { return hasMark_; }
    Pos16 Mark() const { return mark_; }
    /// The mark ring, newest first.
    const std::vector<Pos16>& MarkRing() const { return markRing_; }
    /// The entries the mark ring keeps.
    static constexpr std::size_t kMarkRingSize = 16;
    Command Last() const { return last_; }

    /// Sets the mark (not active), as the end of a search does.
    void SetMark(Pos16 pos);
    /// An edit of the engine's own (the minibuffer's replacements): the copy of the text and
    /// the marks follow it.
    void Patch(port::TextPort& view, Pos16 start, Pos16 end, std::u16string_view text);
    /// string-rectangle with the minibuffer's answer.
    void StringRectangle(Context& ctx, std::u16string_view text);
    /// The region is a rectangle (rectangle-mark-mode); the selection shows the stream between
    /// its corners.
    bool RectangleMarked() const { return marked_ && rectMark_; }
    /// goto-line's jump: the mark is pushed where the point was (unless a region is active,
    /// which then extends), the point goes to pos.
    void Jump(port::TextPort& view, Pos16 pos);
    /// Makes the region inactive, as the start of a search does.
    void Deactivate() { marked_ = false; }

private:
    struct Step;  // what one command sees: text, point, selection, count
    using Handler = void (State::*)(Context&, Step&);
    struct Entry {
        Command command;
        Handler handler;
    };
    static const Entry& entryFor(Command command);

    void edit(Context& ctx, Pos16 start, Pos16 end, std::u16string_view text);
    void select(port::TextPort& view, Pos16 anchor, Pos16 caret);

    // Motions.
    void charMotion(Context&, Step&);
    void wordMotion(Context&, Step&);
    void lineMotion(Context&, Step&);
    void pageMotion(Context&, Step&);
    void lineEdge(Context&, Step&);
    void bufferEdge(Context&, Step&);
    // Mark.
    void setMark(Context&, Step&);
    void exchange(Context&, Step&);
    void markWhole(Context&, Step&);
    void quit(Context&, Step&);
    // Editing.
    void deleteChar(Context&, Step&);
    void openLine(Context&, Step&);
    void transpose(Context&, Step&);
    void undo(Context&, Step&);
    void followUndo(port::TextPort& view, bool current);
    void kill(Context&, Step&);
    void yank(Context&, Step&);
    // Application commands.
    void search(Context&, Step&);
    void application(Context&, Step&);
    void vertical(Context&, Step&, std::int64_t lines);
    // Case and transposing (engine_edits.cpp).
    enum class Case : std::uint8_t { Up, Down, Capitalize };
    Pos16 caseRange(Context& ctx, Pos16 from, Pos16 to, Case mode);
    void caseWord(Context&, Step&);
    void caseRegion(Context&, Step&);
    void transposeWords(Context&, Step&);
    void transposeLines(Context&, Step&);
    bool swapRanges(Context& ctx, Pos16 a0, Pos16 a1, Pos16 b0, Pos16 b1);
    Pos16 forwardLines(Context& ctx, Pos16 pos, std::int64_t lines);
    // Whitespace and lines (engine_edits.cpp).
    void deleteHorizontalSpace(Context&, Step&);
    void justOneSpace(Context&, Step&);
    void deleteIndentation(Context&, Step&);
    void deleteBlankLines(Context&, Step&);
    void backToIndentation(Context&, Step&);
    void readChar(Context&, Step&);
    bool takeChar(Context& ctx, std::string_view stroke, std::string_view typed);
    void zapToChar(Context& ctx, std::int64_t n, char32_t c);
    // Motion (engine_edits.cpp).
    void paragraphMotion(Context&, Step&);
    void sexpMotion(Context&, Step&);
    void undoRedo(Context&, Step&);
    void minibuffer(Context&, Step&);
    void dabbrev(Context&, Step&);
    std::optional<std::u16string> nextExpansion(Context& ctx);
    // Rectangles and registers (engine_rect.cpp).
    struct Columns {
        Pos16 pos;
        std::int64_t column;
    };
    struct Rect {
        Pos16 first = 0;  // start of the first line
        Pos16 last = 0;   // start of the last line
        std::int64_t left = 0;
        std::int64_t right = 0;
        Pos16 start = 0;  // the region's start
    };
    Columns columnsAt(const Text& text, Pos16 lineStart, std::int64_t column) const;
    bool rectangle(Context& ctx, Step& s, Rect& r);
    void rectangleCommand(Context&, Step&);
    void yankRectangle(Context&, Step&);
    void rectangleMark(Context&, Step&);
    void registerCommand(Context& ctx, Command command, char32_t name);
    // Keyboard macros and the window (engine_window.cpp).
    void kbdMacro(Context&, Step&);
    void recenter(Context&, Step&);
    void windowLine(Context&, Step&);

    const port::TextPort* view_ = nullptr;  // h: the view the fields below belong to
    /// Patches text_ with the changes the view reports since revision_, when it can tell.
    void follow(const port::TextPort& view);

    std::optional<Text> text_;
    std::uint64_t revision_ = 0;  // the view's revision that text_ matches

    Pos16 mark_ = 0;
    Pos16 point_ = 0;
    bool marked_ = false;
    bool hasMark_ = false;
    std::int64_t goal_ = 0;
    bool vertical_ = false;
    Command last_ = Command::None;
    Pos16 yankStart_ = 0;
    Pos16 yankEnd_ = 0;
    std::int64_t yankIndex_ = 0;
    std::int64_t argument_ = 0;
    int digits_ = 0;
    bool hasArgument_ = false;
    bool negative_ = false;
    // A command that reads the next key as a character (zap-to-char, quoted-insert) and the
    // count it was given.
    Command reading_ = Command::None;
    std::int64_t readCount_ = 1;
    Command readLast_ = Command::None;  // `last` before the reading command
    // The marks before the mark, newest first (Emacs's mark ring), following edits as the
    // mark does.
    std::vector<Pos16> markRing_;
    bool rectMark_ = false;                // the active region is a rectangle
    std::u16string rectString_;            // string-rectangle's text
    std::map<char32_t, Pos16> positions_;  // point-to-register positions of this tab
    // dabbrev-expand: the abbreviation, where it starts, the end of the current expansion, the
    // expansions offered, and where the search goes on (backward, forward, other tabs).
    std::u16string abbrev_;
    Pos16 abbrevStart_ = 0;
    Pos16 expansionEnd_ = 0;
    std::vector<std::u16string> offered_;
    Pos16 searchBack_ = 0;
    Pos16 searchForward_ = 0;
    int abbrevPhase_ = 0;  // 0 backward, 1 forward, 2 other tabs, 3 used up
    std::vector<std::u16string> others_;
    std::size_t otherIndex_ = 0;
    Pos16 otherPos_ = 0;
    int cycle_ = 0;  // the place of the next C-l or M-r in a run of them: middle, top, bottom

    /// push-mark: the mark becomes pos; an existing mark goes to the front of the ring.
    void pushMark(Pos16 pos);
    void popMark(Context& ctx, Step& s);
};

/// emacsModeLabel for a tab, or for none.
std::string ModeLabel(const State* state);

/// emacsPageLines: the lines a page motion moves, from the view's visible lines (a page keeps
/// the line at each edge in view, as the control's own page keys do).
std::int64_t PageLines(const port::TextPort& view);

/// Plays the keyboard macro the engine asked for (kCmdEmacsKbdMacro), each key through `feed`,
/// which routes it as if it were typed; an incremental search left without a match ends the
/// playback as a failing command does.
void PlayMacro(Shared& shared, const std::function<void(const MacroKey&)>& feed);

/// The line of the window a C-l or M-r puts the point's line on: the middle (lines / 2), the
/// top or the bottom, by `cycle` (0, 1, 2), or by an argument (from the top, negative from the
/// bottom).
int WindowRow(int lines, int cycle, bool hasArgument, std::int64_t n);

/// emacsExportKill: puts a kill on the clipboard with CR LF breaks and notes the sequence
/// number so that the engine does not take its own kill back as new.
void ExportKill(port::Services& services, Shared& shared, std::string_view wtf8);

/// emacsImportKill: text another program put on the clipboard becomes the newest ring entry
/// (once: the sequence number is noted).
void ImportKill(port::Services& services, Shared& shared);

}  // namespace tamsor::emacs
