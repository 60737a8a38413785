// The Vim command table: every binding id mapped once to what runs it and what kind of command
// it is, so that a key resolves to a row by one lookup and nothing dispatches on names after.
#pragma once

#include <optional>
#include <string_view>

#include "vim/text.h"

namespace tamsor::vim {

enum class CommandKind {
    Motion,    ///< moves the caret or the head; the operand of a pending operator
    Operator,  ///< delete, change, yank: waits for a motion outside the visual modes
    Edit,      ///< changes the text or the register at once
    Mode,      ///< switches mode (insert, visual, normal), or the ends of a visual selection
    App,       ///< asks the application (save, close, find)
    Insert,    ///< an insert-mode edit
};

/// How a motion bounds the range an operator takes.
enum class MotionType {
    Exclusive,  ///< up to the landing position
    Inclusive,  ///< the character at the landing position too
    Linewise,   ///< whole rows
};

enum class CommandId {
    Normal,
    Interrupt,
    Motion,  ///< see CommandRow::motion
    PageUp,
    PageDown,
    GotoPrefix,
    Visual,
    VisualLine,
    VisualBlock,
    Delete,
    Change,
    Yank,
    PasteAfter,
    PasteBefore,
    DeleteChar,
    DeletePrev,
    DeleteEnd,
    ChangeEnd,
    Substitute,
    YankLine,
    Undo,
    Redo,
    Search,
    NextMatch,
    PrevMatch,
    Write,
    Quit,
    WriteQuit,
    Insert,
    Append,
    InsertFirst,
    AppendEnd,
    OpenBelow,
    OpenAbove,
    SwapEnds,
    BlockInsert,
    BlockAppend,
    InsertQuote,
    InsertBack,
    InsertWordBack,
    InsertClear,
    ReopenClosedTab,
    FindInFiles,
    // Repeat, character search, text objects and the edits of one key.
    Repeat,
    FindForward,
    FindBackward,
    TillForward,
    TillBackward,
    FindAgain,
    FindReverse,
    ReplaceChar,
    ToggleCase,
    Join,
    JoinRaw,
    Indent,
    Outdent,
    ObjectInner,
    ObjectAround,
    BigWordNext,
    BigWordPrev,
    BigWordEnd,
    WordEndBack,
    BigWordEndBack,
    ParagraphNext,
    ParagraphPrev,
    MatchPair,
    ScreenTop,
    ScreenMiddle,
    ScreenBottom,
    Increment,
    Decrement,
    CaseLower,
    CaseUpper,
    CaseToggle,
    InsertAgain,
    Reselect,
    VisualUpper,
    // Registers.
    SelectRegister,
    InsertRegister,
    // Marks.
    SetMark,
    JumpMarkLine,
    JumpMark,
    // Searches for the word under the caret, backward search, macros, the command line and
    // replace mode.
    WordSearchForward,
    WordSearchBackward,
    SearchBackward,
    RecordMacro,
    PlayMacro,
    CommandLine,
    ReplaceMode,
};

struct CommandRow {
    std::string_view id;  ///< the binding id without "-alt" or "-arrow"
    CommandId command;
    CommandKind kind;
    MotionName motion = MotionName::Left;  ///< for CommandId::Motion
    MotionType type = MotionType::Exclusive;
};

/// The row of a binding id ("left-arrow" and "line-start-alt" find the rows of "left" and
/// "line-start"); nothing for an id the engine does not know.
const CommandRow* FindCommand(std::string_view bindingId);

}  // namespace tamsor::vim
