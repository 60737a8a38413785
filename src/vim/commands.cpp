// The Vim command table, built once.
#include "vim/commands.h"

#include <string>
#include <unordered_map>

namespace tamsor::vim {
namespace {

using K = CommandKind;
using C = CommandId;
using M = MotionName;
using T = MotionType;

// A row holds the binding id, the command, its kind and, for most motions, a motion name and type.
// Rows with C::Motion share one command and are told apart by the motion name. Many motions with a
// command of their own, such as "big-word-next" and "match-pair", carry M::Left, so there the name
// does not identify the movement and the command must be used. The type still differs between
// them: "till-forward" is inclusive, "till-backward" exclusive. "find-again" and "find-reverse"
// leave name and type to the defaults of CommandRow, as the rows that are not motions do.
constexpr CommandRow kRows[] = {
    {"normal", C::Normal, K::Mode},
    {"interrupt", C::Interrupt, K::Mode},
    {"left", C::Motion, K::Motion, M::Left, T::Exclusive},
    {"right", C::Motion, K::Motion, M::Right, T::Exclusive},
    {"up", C::Motion, K::Motion, M::Up, T::Linewise},
    {"down", C::Motion, K::Motion, M::Down, T::Linewise},
    {"half-up", C::Motion, K::Motion, M::HalfUp, T::Linewise},
    {"half-down", C::Motion, K::Motion, M::HalfDown, T::Linewise},
    {"page-up", C::PageUp, K::Motion, M::Up, T::Linewise},
    {"page-down", C::PageDown, K::Motion, M::Down, T::Linewise},
    {"word-next", C::Motion, K::Motion, M::WordNext, T::Exclusive},
    {"word-prev", C::Motion, K::Motion, M::WordPrev, T::Exclusive},
    {"word-end", C::Motion, K::Motion, M::WordEnd, T::Inclusive},
    {"line-start", C::Motion, K::Motion, M::LineStart, T::Exclusive},
    {"line-first", C::Motion, K::Motion, M::LineFirst, T::Exclusive},
    {"line-end", C::Motion, K::Motion, M::LineEnd, T::Inclusive},
    {"first-line", C::Motion, K::Motion, M::FirstLine, T::Linewise},
    {"last-line", C::Motion, K::Motion, M::LastLine, T::Linewise},
    {"goto-prefix", C::GotoPrefix, K::Motion, M::FirstLine, T::Linewise},
    {"visual", C::Visual, K::Mode},
    {"visual-line", C::VisualLine, K::Mode},
    {"visual-block", C::VisualBlock, K::Mode},
    {"delete", C::Delete, K::Operator},
    {"change", C::Change, K::Operator},
    {"yank", C::Yank, K::Operator},
    {"paste-after", C::PasteAfter, K::Edit},
    {"paste-before", C::PasteBefore, K::Edit},
    {"delete-char", C::DeleteChar, K::Edit},
    {"delete-prev", C::DeletePrev, K::Edit},
    {"delete-end", C::DeleteEnd, K::Edit},
    {"change-end", C::ChangeEnd, K::Edit},
    {"substitute", C::Substitute, K::Edit},
    {"yank-line", C::YankLine, K::Edit},
    {"undo", C::Undo, K::Edit},
    {"redo", C::Redo, K::Edit},
    {"search", C::Search, K::App},
    {"next-match", C::NextMatch, K::App},
    {"prev-match", C::PrevMatch, K::App},
    {"write", C::Write, K::App},
    {"quit", C::Quit, K::App},
    {"write-quit", C::WriteQuit, K::App},
    {"reopen-closed-tab", C::ReopenClosedTab, K::App},
    {"find-in-files", C::FindInFiles, K::App},
    {"insert", C::Insert, K::Mode},
    {"append", C::Append, K::Mode},
    {"insert-first", C::InsertFirst, K::Mode},
    {"append-end", C::AppendEnd, K::Mode},
    {"open-below", C::OpenBelow, K::Edit},
    {"open-above", C::OpenAbove, K::Edit},
    {"swap-ends", C::SwapEnds, K::Mode},
    {"block-insert", C::BlockInsert, K::Mode},
    {"block-append", C::BlockAppend, K::Mode},
    {"insert-quote", C::InsertQuote, K::Insert},
    {"insert-back", C::InsertBack, K::Insert},
    {"insert-word-back", C::InsertWordBack, K::Insert},
    {"insert-clear", C::InsertClear, K::Insert},
    {"repeat", C::Repeat, K::Edit},
    {"find-forward", C::FindForward, K::Motion, M::Left, T::Inclusive},
    {"find-backward", C::FindBackward, K::Motion, M::Left, T::Exclusive},
    {"till-forward", C::TillForward, K::Motion, M::Left, T::Inclusive},
    {"till-backward", C::TillBackward, K::Motion, M::Left, T::Exclusive},
    {"find-again", C::FindAgain, K::Motion},
    {"find-reverse", C::FindReverse, K::Motion},
    {"replace-char", C::ReplaceChar, K::Edit},
    {"toggle-case", C::ToggleCase, K::Edit},
    {"join", C::Join, K::Edit},
    {"join-raw", C::JoinRaw, K::Edit},
    {"indent", C::Indent, K::Operator},
    {"outdent", C::Outdent, K::Operator},
    {"object-inner", C::ObjectInner, K::Mode},
    {"object-around", C::ObjectAround, K::Mode},
    {"big-word-next", C::BigWordNext, K::Motion, M::Left, T::Exclusive},
    {"big-word-prev", C::BigWordPrev, K::Motion, M::Left, T::Exclusive},
    {"big-word-end", C::BigWordEnd, K::Motion, M::Left, T::Inclusive},
    {"word-end-back", C::WordEndBack, K::Motion, M::Left, T::Inclusive},
    {"big-word-end-back", C::BigWordEndBack, K::Motion, M::Left, T::Inclusive},
    {"paragraph-next", C::ParagraphNext, K::Motion, M::Left, T::Exclusive},
    {"paragraph-prev", C::ParagraphPrev, K::Motion, M::Left, T::Exclusive},
    {"match-pair", C::MatchPair, K::Motion, M::Left, T::Inclusive},
    {"screen-top", C::ScreenTop, K::Motion, M::Left, T::Linewise},
    {"screen-middle", C::ScreenMiddle, K::Motion, M::Left, T::Linewise},
    {"screen-bottom", C::ScreenBottom, K::Motion, M::Left, T::Linewise},
    {"increment", C::Increment, K::Edit},
    {"decrement", C::Decrement, K::Edit},
    {"case-lower", C::CaseLower, K::Operator},
    {"case-upper", C::CaseUpper, K::Operator},
    {"case-toggle", C::CaseToggle, K::Operator},
    {"insert-again", C::InsertAgain, K::Mode},
    {"reselect", C::Reselect, K::Mode},
    {"visual-upper", C::VisualUpper, K::Edit},
    {"register", C::SelectRegister, K::Mode},
    {"insert-register", C::InsertRegister, K::Insert},
    {"set-mark", C::SetMark, K::Mode},
    {"jump-mark-line", C::JumpMarkLine, K::Mode},
    {"jump-mark", C::JumpMark, K::Mode},
    {"word-search-forward", C::WordSearchForward, K::Motion, M::Left, T::Exclusive},
    {"word-search-backward", C::WordSearchBackward, K::Motion, M::Left, T::Exclusive},
    {"search-backward", C::SearchBackward, K::App},
    {"record-macro", C::RecordMacro, K::Mode},
    {"play-macro", C::PlayMacro, K::Edit},
    {"command-line", C::CommandLine, K::Mode},
    {"replace-mode", C::ReplaceMode, K::Mode},
};

const std::unordered_map<std::string, const CommandRow*>& table() {
    // The lambda runs on the first call, and the language makes that initialization safe when
    // several threads arrive together. Later calls reuse the same map. It is allocated with new
    // and not deleted, so a lookup made while other static objects are being destroyed still finds
    // it intact.
    static const auto* map = [] {
        auto* m = new std::unordered_map<std::string, const CommandRow*>();
        // The loop variable has to stay a reference: the map stores the address of row, which is
        // then an element of kRows and lives as long as the program. With a copy, the stored
        // pointers would dangle after each pass.
        for (const CommandRow& row : kRows) {
            // The suffixes are joined to this string. Each row gets three keys, whether or not a
            // binding uses them, so "undo", "undo-alt" and "undo-arrow" lead to the same row.
            // Assignment replaces an existing entry without notice: a new id must therefore differ
            // from the other ids and from their suffixed forms, or the later row takes over the
            // key.
            const std::string id(row.id);
            (*m)[id] = &row;
            // The second keys of the same command.
            (*m)[id + "-alt"] = &row;
            (*m)[id + "-arrow"] = &row;
        }
        return m;
    }();
    return *map;
}

}  // namespace

// Gives the row for a binding id, or nullptr for an unknown one, which callers must check before
// using it. The match is exact, including case, and covers one suffix at most: "undo-alt" is
// found, "Undo" and "undo-alt-arrow" are not. The row belongs to the table, so callers keep the
// pointer as long as they like and must not delete it.
const CommandRow* FindCommand(std::string_view bindingId) {
    const auto& t = table();
    // The map is keyed by std::string and its default hash does not accept a string_view, hence
    // the temporary string. find leaves the map unchanged when the id is unknown.
    const auto it = t.find(std::string(bindingId));
    return it == t.end() ? nullptr : it->second;
}

}  // namespace tamsor::vim
