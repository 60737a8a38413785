// Incremental search (search-forward, search-backward): the find bar's search field is the
// minibuffer; every change searches again from where the search began, Ctrl+S and Ctrl+R step,
// Enter ends at the match with the mark where the search began, Esc and Ctrl+G go back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "emacs/text.h"
#include "port/text_port.h"

namespace tamsor::emacs {

class State;

/// The find bar's label while nothing failed, and after a search that found nothing.
inline constexpr std::string_view kSearchLabel = "検索";
inline constexpr std::string_view kNotFoundLabel = "該当なし";

/// What a key in the search field comes to (emacsSearchKey).
struct SearchKeyResult {
    bool taken = false;  ///< the key is consumed
    bool ended = false;  ///< the search ended: hide the find bar, its label back to "検索"
    /// Text to put into the search field with its caret at the end; the field's change
    /// notification then searches (emacsSearchChange).
    std::optional<std::u16string> setField;
};

/// The program's one incremental-search record.
class Search {
public:
    /// emacsBeginSearch: records the view's selection and the direction; the region of the tab
    /// becomes inactive. The caller shows the find bar and empties its search field.
    void Begin(State& tab, port::TextPort& view, bool backward);

    /// emacsSearchChange: searches the tab's text for the field's text from the search start.
    /// Gives the find bar's label.
    std::string_view Change(port::TextPort& view, std::u16string_view field);

    /// emacsSearchKey: a canonical stroke typed into the search field, with the field's text.
    SearchKeyResult Key(port::TextPort& view, std::string_view stroke, std::u16string_view field);

    /// Ends the search (also when the find bar is shown or hidden by other means).
    void End();

    bool Running() const { return tab_ != nullptr; }
    /// The tab whose search runs, or none.
    const State* Tab() const { return tab_; }
    bool Found() const { return found_; }
    bool Backward() const { return backward_; }
    std::string_view Label() const { return label_; }

    /// The find bar's remembered text (findText): what Ctrl+S on an empty field recalls. Every
    /// Change updates it; the shell sets it too when the find bar is used by other means.
    void Remember(std::u16string text) { remembered_ = std::move(text); }
    const std::u16string& Remembered() const { return remembered_; }

private:
    void run(port::TextPort& view, std::u16string_view field);

    State* tab_ = nullptr;
    port::Selection initial_;
    Pos16 start_ = 0;
    Match match_;
    bool backward_ = false;
    bool found_ = false;
    std::u16string previous_;
    std::u16string remembered_;
    // The last search run: a needle that extends its needle (from the same start, in the same
    // direction, on the same text) cannot match where it did not. After a failure the longer
    // needle fails too; after a forward match it cannot match before that match.
    struct Last {
        std::u32string needle;
        Pos16 start = 0;
        bool backward = false;
        std::uint64_t revision = 0;
        bool found = false;
        Pos16 at = 0;  // where it matched
    };
    std::optional<Last> last_;
    std::string_view label_ = kSearchLabel;
};

}  // namespace tamsor::emacs
