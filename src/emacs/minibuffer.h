// The minibuffer of the commands that read something (goto-line, query-replace): the find
// bar's search field takes the answer under a prompt in the find bar's label, as it does for
// the incremental search. query-replace then asks at every match with single keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/command_ids.h"
#include "emacs/text.h"
#include "find/matcher.h"
#include "port/services.h"
#include "port/text_port.h"

namespace tamsor::emacs {

class State;
struct Shared;

inline constexpr std::string_view kGotoLinePrompt = "行番号: ";
inline constexpr std::string_view kReplaceFromPrompt = "置換: ";
inline constexpr std::string_view kReplaceToPrompt = "置換後: ";
inline constexpr std::string_view kRectanglePrompt = "矩形に挿入: ";
inline constexpr std::string_view kCommandPrompt = "M-x ";
inline constexpr std::string_view kReplaceAskPrompt = "置換しますか (y/n/!/./q/^): ";

/// What a key in the minibuffer comes to.
struct MinibufferKeyResult {
    bool taken = false;  ///< the key is consumed
    bool ended = false;  ///< the minibuffer ended: hide the find bar
    /// Text to put into the field (the next question starts empty).
    std::optional<std::u16string> setField;
    /// An application command the command run by M-x asks for (save, open...).
    commands::CommandId command = commands::kCmdNone;
};

/// M-x's completion: the identifiers of the Emacs command table that begin with `typed`
/// ("-altkey" rows left out), in table order.
std::vector<std::string> CommandsStartingWith(std::string_view typed);
/// TAB in M-x: the longest text all those identifiers begin with (`typed` when none does).
std::string CompleteCommand(std::string_view typed);

/// Replaces the matched text's case as Emacs does for a pattern without capitals: all capitals
/// give a replacement in capitals, capitalised words a capitalised replacement.
std::u16string PreserveCase(std::u16string_view matched, std::u16string_view replacement);

class Minibuffer {
public:
    enum class Purpose : std::uint8_t {
        None,
        GotoLine,
        ReplaceFrom,
        ReplaceTo,
        ReplaceAsk,
        RectangleString,
        ExtendedCommand
    };

    /// Starts reading for a command of the tab; the caller shows the find bar with an empty
    /// field and the prompt (Label) as its label. `regexp`: the replacement's pattern is an
    /// Emacs regular expression (query-replace-regexp).
    void Begin(State& tab, Purpose purpose, Shared& shared, bool regexp = false);

    /// A canonical stroke typed into the field, with the field's text.
    MinibufferKeyResult Key(port::TextPort& view, port::Services& services, std::string_view stroke,
                            std::u16string_view field);

    /// Ends the reading; a query-replace in progress keeps what it replaced (one undo step).
    void End();

    bool Running() const { return tab_ != nullptr; }
    const State* Tab() const { return tab_; }
    Purpose purpose() const { return purpose_; }
    /// The prompt the find bar's label shows.
    std::string_view Label() const;

    /// goto-line: the start of line `line` (1 for the first; past the last line the end).
    static Pos16 LineStartOf(const Text& text, std::int64_t line);

    /// query-replace from pos to the end without asking; gives the count. Whole text in one
    /// edit, so that even hundreds of thousands of matches cost one pass.
    std::int64_t ReplaceAll(port::TextPort& view, Pos16 from);

    /// Sets the texts directly (the replace tool and benchmarks skip the questions); false for
    /// a regular expression the engine refuses.
    bool SetReplace(std::u16string from, std::u16string to, bool regexp = false);

private:
    bool findNext(port::TextPort& view, Pos16 from);
    void replaceCurrent(port::TextPort& view);
    void finish(port::TextPort& view, port::Services& services);
    /// The pattern read: compiles it for query-replace-regexp; false (with the engine's
    /// message in `error`) when the engine refuses it.
    bool takePattern(std::u16string_view field, std::string& error);
    /// The next match at or after `from` in `units` as [start, end), with its groups in
    /// `groups_` for a regular expression; false when none.
    bool matchFrom(std::u16string_view units, Pos16 from, Pos16& start, Pos16& end);
    /// The replacement for the match [start, end) whose groups are in `groups_`.
    std::u16string replacementFor(std::u16string_view units, Pos16 start, Pos16 end) const;

    State* tab_ = nullptr;
    Shared* shared_ = nullptr;
    Purpose purpose_ = Purpose::None;
    std::u16string from_;
    std::u16string to_;
    bool fold_ = true;  // a pattern without capitals matches any case and keeps it
    bool regexp_ = false;
    std::unique_ptr<find::Matcher> matcher_;  // query-replace-regexp's compiled pattern
    find::Groups groups_;                     // the groups of the match shown
    Pos16 matchStart_ = 0;
    Pos16 matchEnd_ = 0;
    bool replacedCurrent_ = false;  // after ^: the match shown was replaced already
    std::int64_t count_ = 0;
    port::TextPort* grouped_ = nullptr;  // the view whose undo group the replacements fill
    struct Earlier {
        Pos16 start;
        Pos16 end;
        bool replaced;
    };
    std::vector<Earlier> previous_;  // earlier matches as they ended, for ^
};

}  // namespace tamsor::emacs
