// Incremental search over the tab's Emacs text.
#include "emacs/search.h"

#include "emacs/engine.h"
#include "text/utf.h"

namespace tamsor::emacs {

namespace {

// Gives one element per character, a surrogate pair included, so that run can compare needles by
// prefix and Text::Search can match character by character.
std::u32string codePoints(std::u16string_view units) {
    std::u32string out;
    std::size_t i = 0;
    while (i < units.size()) {
        const text::Decoded d = text::DecodeUtf16(units, i);
        // The field's line breaks count as the control's (CR).
        out.push_back(d.cp == U'\n' ? U'\r' : d.cp);
        i += d.len;
    }
    return out;
}

}  // namespace

void Search::Begin(State& tab, port::TextPort& view, bool backward) {
    const port::Selection selection = view.GetSelection();
    End();
    // Taken before the first Change, which overwrites remembered_ even with an empty field; Ctrl+S
    // on an empty field can then still recall the earlier text.
    previous_ = remembered_;
    tab_ = &tab;
    initial_ = selection;
    backward_ = backward;
    found_ = false;
    match_ = {};
    last_.reset();
    // With 4 to 9 selected, a forward search starts at 9 and a backward one must end its match by
    // 4.
    start_ = backward ? selection.start() : selection.end();
    label_ = kSearchLabel;
    tab.Deactivate();
}

void Search::run(port::TextPort& view, std::u16string_view field) {
    if (field.empty()) {
        found_ = false;
        view.Select(initial_.anchor, initial_.caret);
        label_ = kSearchLabel;  // nothing sought, nothing missing
        return;
    }
    std::u32string needle = codePoints(field);
    const std::uint64_t revision = view.Revision();
    Pos16 from = start_;
    bool bounded = false;
    // Typing "abc" after "ab" matched at 40 resumes forward at 40; if "ab" failed, "abc" fails
    // without a scan. A backward hit gives no shortcut, since `from` bounds the match's end, which
    // a longer needle moves.
    if (last_ && last_->start == start_ && last_->backward == backward_ &&
        last_->revision == revision && needle.size() >= last_->needle.size() &&
        std::u32string_view(needle).substr(0, last_->needle.size()) == last_->needle) {
        bounded = !last_->found;
        if (last_->found && !backward_) from = last_->at;
    }
    const Match m = bounded ? Match{} : tab_->Buffer(view).Search(needle, from, backward_);
    last_ = Last{std::move(needle), start_, backward_, view.Revision(), m.found, m.start};
    found_ = m.found;
    // After a failure the view and match_ keep the previous hit.
    if (found_) {
        match_ = m;
        view.Select(m.start, m.end);
    }
    label_ = found_ ? kSearchLabel : kNotFoundLabel;
}

std::string_view Search::Change(port::TextPort& view, std::u16string_view field) {
    remembered_ = std::u16string(field);
    if (!Running()) return label_;
    run(view, field);
    return label_;
}

SearchKeyResult Search::Key(port::TextPort& view, std::string_view stroke,
                            std::u16string_view field) {
    SearchKeyResult out;
    if (!Running()) return out;
    const bool quit = stroke == "Esc" || stroke == "Ctrl+G" || stroke == "Ctrl+Shift+G" ||
                      stroke == "Ctrl+Alt+G" || stroke == "Ctrl+Alt+Shift+G";
    if (quit) {
        view.Select(initial_.anchor, initial_.caret);
        End();
        return {true, true, {}};
    }
    if (stroke == "Enter") {
        if (found_) {
            const Pos16 caret = backward_ ? match_.start : match_.end;
            view.Select(caret, caret);
            // Must precede End, which clears tab_.
            tab_->SetMark(initial_.start());
        }
        End();
        return {true, true, {}};
    }
    if (stroke != "Ctrl+S" && stroke != "Ctrl+R") return out;
    out.taken = true;
    const bool wasBackward = backward_;
    backward_ = stroke == "Ctrl+R";
    if (field.empty()) {
        if (!previous_.empty()) out.setField = previous_;
        return out;
    }
    if (found_) {
        // The edge comes from the old direction: after a forward match at 10 to 13, Ctrl+R
        // searches back from 13 and selects the same match again; the next Ctrl+R starts from 10.
        start_ = wasBackward ? match_.start : match_.end;
    } else {
        // Stepping after a failure wraps round to the text's far end.
        start_ = backward_ ? tab_->Buffer(view).Length() : 0;
    }
    run(view, field);
    return out;
}

// Clearing tab_ is what makes Running() false; the other search fields stay until Begin resets
// them.
void Search::End() {
    tab_ = nullptr;
    label_ = kSearchLabel;
}

}  // namespace tamsor::emacs
