// The Emacs command engine: one State per tab (point, mark, region, prefix argument, goal column,
// kill chain, yank range) acting on a document view through the text port, and the program-wide
// Shared record (kill ring, clipboard sequence number, incremental search).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_ids.h"
#include "emacs/kill_ring.h"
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
    ReopenClosedTab,
    Kill,  ///< `last` after a kill that put text into the ring (copy-region excepted)
};

/// The command of an identifier of the table ("-altkey" rows give their command), or None.
Command CommandFor(std::string_view id);

/// What the program keeps once for all tabs.
struct Shared {
    KillRing ring;                    ///< entries in WTF-8 (lone surrogates survive), CR breaks
    std::uint32_t clipboardSeen = 0;  ///< the clipboard sequence number last seen
    Search search;                    ///< the one incremental search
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
    /// emacsBuffer: the text of the view, read when the copy is missing or stale. A different
    /// view than before clears the whole state first.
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
    Command Last() const { return last_; }

    /// Sets the mark (not active), as the end of a search does.
    void SetMark(Pos16 pos);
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
    void kill(Context&, Step&);
    void yank(Context&, Step&);
    // Application commands.
    void search(Context&, Step&);
    void application(Context&, Step&);
    void vertical(Context&, Step&, std::int64_t lines);

    const port::TextPort* view_ = nullptr;  // h: the view the fields below belong to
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
};

/// emacsModeLabel for a tab, or for none.
std::string ModeLabel(const State* state);

/// emacsPageLines: the lines a page motion moves, from the view's visible lines (a page keeps
/// the line at each edge in view, as the control's own page keys do).
std::int64_t PageLines(const port::TextPort& view);

/// emacsExportKill: puts a kill on the clipboard with CR LF breaks and notes the sequence
/// number so that the engine does not take its own kill back as new.
void ExportKill(port::Services& services, Shared& shared, std::string_view wtf8);

/// emacsImportKill: text another program put on the clipboard becomes the newest ring entry
/// (once: the sequence number is noted).
void ImportKill(port::Services& services, Shared& shared);

}  // namespace tamsor::emacs
