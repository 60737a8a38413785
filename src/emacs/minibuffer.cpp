// The minibuffer: goto-line's number and query-replace's texts and questions.
#include "emacs/minibuffer.h"

#include <algorithm>

#include "emacs/engine.h"
#include "emacs/regexp.h"
#include "keybind/emacs_bindings.h"
#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::emacs {

namespace {

/// The field's line breaks as the control's (CR).
std::u16string controlBreaks(std::u16string_view in) {
    // One unit is exchanged for one unit, so the text keeps its length and its offsets.
    std::u16string out(in);
    for (char16_t& u : out) {
        if (u == u'\n') u = u'\r';
    }
    return out;
}

// A character counts as a capital when lower-casing changes it. The text is read by code points,
// so capitals written as surrogate pairs count too.
bool hasCapital(std::u16string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const text::Decoded d = text::DecodeUtf16(s, i);
        if (text::ToLower(d.cp) != d.cp) return true;
        i += d.len;
    }
    return false;
}

std::u32string codePoints(std::u16string_view units) {
    std::u32string out;
    std::size_t i = 0;
    while (i < units.size()) {
        const text::Decoded d = text::DecodeUtf16(units, i);
        out.push_back(d.cp);
        i += d.len;
    }
    return out;
}

std::string countMessage(std::int64_t n) {
    return std::to_string(n) + "件を置換しました";
}

}  // namespace

std::vector<std::string> CommandsStartingWith(std::string_view typed) {
    std::vector<std::string> out;
    for (const keybind::Command& row : keybind::DefaultBindings()) {
        if (row.ID.ends_with("-altkey") || !row.ID.starts_with(typed)) continue;
        out.push_back(row.ID);
    }
    return out;
}

// The common text starts as the first identifier and is cut back to what each further one shares:
// "goto-line" and "goto-char" would leave "goto-". It never gets shorter than `typed`, because
// every identifier in the list begins with it.
std::string CompleteCommand(std::string_view typed) {
    const std::vector<std::string> all = CommandsStartingWith(typed);
    if (all.empty()) return std::string(typed);
    std::string common = all.front();
    for (const std::string& id : all) {
        std::size_t n = 0;
        while (n < common.size() && n < id.size() && common[n] == id[n]) ++n;
        common.resize(n);
    }
    return common;
}

// The first pass sorts the matched text into one of three actions, the second writes the
// replacement accordingly. For the replacement "new text", "foo" leaves it as it is, "FOO" gives
// "NEW TEXT" and "Foo Bar" gives "New Text".
std::u16string PreserveCase(std::u16string_view matched, std::u16string_view replacement) {
    // As Emacs's replace-match: look at the case of the matched words.
    bool someLower = false, someUpper = false, someNonUpperInitial = false, multiLetter = false;
    bool prevWord = false;
    std::size_t i = 0;
    while (i < matched.size()) {
        const text::Decoded d = text::DecodeUtf16(matched, i);
        const char32_t c = d.cp;
        const bool word = wordChar(c);
        if (text::ToUpper(c) != c) {  // lower case
            someLower = true;
            if (!prevWord) {
                someNonUpperInitial = true;
            } else {
                multiLetter = true;
            }
        } else if (text::ToLower(c) != c) {  // upper case
            someUpper = true;
            if (prevWord) multiLetter = true;
        } else if (!prevWord && word) {
            someNonUpperInitial = true;  // a caseless initial counts as lower case
        }
        prevWord = word;
        i += d.len;
    }
    enum { Same, Caps, Initials } action = Same;
    if (!someLower && multiLetter) {
        action = Caps;
    } else if (!someNonUpperInitial && multiLetter) {
        action = Initials;
    } else if (!someNonUpperInitial && someUpper) {
        // Reached when no word has a second letter to judge by: a match of just "A" turns "new"
        // into "NEW".
        action = Caps;
    }
    if (action == Same) return std::u16string(replacement);
    std::u16string out;
    prevWord = false;
    i = 0;
    while (i < replacement.size()) {
        const text::Decoded d = text::DecodeUtf16(replacement, i);
        const bool word = wordChar(d.cp);
        // Initials raises the first character of each word and copies the others as typed, so "new
        // TEXT" becomes "New TEXT", not "New Text".
        const bool upper = action == Caps || (word && !prevWord);
        text::AppendUtf16(out, upper ? text::ToUpper(d.cp) : d.cp);
        prevWord = word;
        i += d.len;
    }
    return out;
}

// Only the pointers are kept, so the tab and the shared state must outlive the reading. A set tab_
// is what Running reports. The old pattern, replacement and matcher are dropped here for a new
// query-replace, because End leaves them in place.
void Minibuffer::Begin(State& tab, Purpose purpose, Shared& shared, bool regexp) {
    tab_ = &tab;
    shared_ = &shared;
    purpose_ = purpose;
    if (purpose == Purpose::ReplaceFrom) {
        from_.clear();
        to_.clear();
        regexp_ = regexp;
        matcher_.reset();
    }
    tab.Deactivate();
}

std::string_view Minibuffer::Label() const {
    switch (purpose_) {
        case Purpose::GotoLine:
            return kGotoLinePrompt;
        case Purpose::ReplaceFrom:
            return kReplaceFromPrompt;
        case Purpose::ReplaceTo:
            return kReplaceToPrompt;
        case Purpose::ReplaceAsk:
            return kReplaceAskPrompt;
        case Purpose::RectangleString:
            return kRectanglePrompt;
        case Purpose::ExtendedCommand:
            return kCommandPrompt;
        case Purpose::None:
            break;
    }
    return {};
}

Pos16 Minibuffer::LineStartOf(const Text& text, std::int64_t line) {
    Pos16 p = 0;
    for (std::int64_t i = 1; i < line; ++i) {
        const Pos16 end = text.LineEnd(p);
        if (end >= text.Length()) return text.Length();  // past the last line: the end
        p = end + 1;
    }
    return p;
}

// regexp_ has to be set before takePattern, which chooses its branch by it. This sets no tab, so
// ReplaceAll still needs a Begin before it. The engine's message is dropped and only the result is
// passed on.
bool Minibuffer::SetReplace(std::u16string from, std::u16string to, bool regexp) {
    regexp_ = regexp;
    to_ = controlBreaks(to);
    std::string error;
    return takePattern(from, error);
}

// Sets from_, fold_ and matcher_ together. A null matcher_ means a plain search from here on,
// which is why the old one is dropped before anything else and a refused one is not kept.
bool Minibuffer::takePattern(std::u16string_view field, std::string& error) {
    from_ = controlBreaks(field);
    matcher_.reset();
    if (!regexp_) {
        fold_ = !hasCapital(from_);
        return true;
    }
    // A regular expression has its own test for capitals, made on the Emacs spelling before it is
    // translated for the engine. from_ keeps the Emacs spelling; only the matcher sees the
    // translated one.
    fold_ = !PatternHasCapital(from_);
    matcher_ = std::make_unique<find::Matcher>(EmacsPatternToEngine(from_),
                                               find::Options{.matchCase = !fold_, .regex = true});
    if (matcher_->valid()) return true;
    // The message is copied out before the matcher that holds it is destroyed.
    error = matcher_->error();
    matcher_.reset();
    return false;
}

// The plain branch compares exactly. Plain searches that ignore case do not come here: findNext
// uses Text::Search for them and ReplaceAll uses FoldedMatcher. groups_ is filled by the regular
// expression branch alone.
bool Minibuffer::matchFrom(std::u16string_view units, Pos16 from, Pos16& start, Pos16& end) {
    if (matcher_) {
        if (matcher_->First(units, from, groups_) != find::Outcome::Found) return false;
        start = groups_.group[0].start;
        end = groups_.group[0].end;
        return true;
    }
    const std::size_t at = units.find(from_, static_cast<std::size_t>(from));
    if (at == std::u16string_view::npos) return false;
    start = static_cast<Pos16>(at);
    end = start + static_cast<Pos16>(from_.size());
    return true;
}

std::u16string Minibuffer::replacementFor(std::u16string_view units, Pos16 start, Pos16 end) const {
    const std::u16string_view matched =
        units.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    // A folding pattern has no capitals, so a match spelled just like it needs no change of case:
    // with "foo" to "bar", "foo" gives "bar" and "Foo" gives "Bar". A regular expression is not
    // the text it matches, so below the case is always looked at.
    if (!regexp_) return fold_ && matched != from_ ? PreserveCase(matched, to_) : to_;
    const std::u16string expanded = ExpandEmacsReplacement(units, groups_, to_);
    return fold_ ? PreserveCase(matched, expanded) : expanded;
}

// Finds the next match, selects it and makes it the current one. On false the current match and
// the selection stay as they were, and the caller must end the questions.
bool Minibuffer::findNext(port::TextPort& view, Pos16 from) {
    const Text& text = tab_->Buffer(view);
    if (from > text.Length() || from_.empty()) return false;
    if (matcher_) {
        Pos16 start = 0, end = 0;
        if (!matchFrom(text.units(), from, start, end)) return false;
        // An empty match where the last match ended was that match's place: the next one is
        // looked for a character on.
        if (start == end && start == from && !previous_.empty() && previous_.back().end == from) {
            if (from >= text.Length()) return false;
            // With "x*" on "xab" and "x" replaced by "y", the search goes on from 1 and finds an
            // empty match there. It belongs to the place just replaced, so the question is asked
            // at 2 instead.
            if (!matchFrom(text.units(), text.Next(from), start, end)) return false;
        }
        matchStart_ = start;
        matchEnd_ = end;
    } else if (fold_) {
        const Match m = text.Search(codePoints(from_), from, false);
        if (!m.found) return false;
        matchStart_ = m.start;
        matchEnd_ = m.end;
    } else {
        Pos16 start = 0, end = 0;
        if (!matchFrom(text.units(), from, start, end)) return false;
        matchStart_ = start;
        matchEnd_ = end;
    }
    // A newly found match has not been replaced yet; only ^ can bring back one that has.
    replacedCurrent_ = false;
    view.Select(matchStart_, matchEnd_);
    return true;
}

// The undo group opens at the first replacement, so a session answered only with n opens none.
// grouped_ remembers the view, and End closes the group through it.
void Minibuffer::replaceCurrent(port::TextPort& view) {
    if (!grouped_) {
        view.BeginGroup();
        grouped_ = &view;
    }
    const Text& text = tab_->Buffer(view);
    if (matcher_) {
        // The groups of this match (after "^" the last search found a later one).
        Pos16 start = 0, end = 0;
        if (!matchFrom(text.units(), matchStart_, start, end) || start != matchStart_) {
            // When the pattern no longer matches at this place, the groups shrink to the whole
            // match. Otherwise the replacement would be built from offsets that belong to another
            // match.
            groups_.group.assign(1, find::Match{matchStart_, matchEnd_});
        }
    }
    const std::u16string with = replacementFor(text.units(), matchStart_, matchEnd_);
    tab_->Patch(view, matchStart_, matchEnd_, with);
    // The match now covers the inserted text, and the search goes on behind it. With "a" to "aa"
    // at 3, the end becomes 5, so the new text is not searched again.
    matchEnd_ = matchStart_ + static_cast<Pos16>(with.size());
    replacedCurrent_ = true;
    ++count_;
}

namespace {

/// A case-insensitive matcher for many matches in one pass: the units that can begin a match
/// are found once (every unit whose lower case is the pattern's first character, and every
/// surrogate), so the scan skips the rest without decoding.
class FoldedMatcher {
public:
    // The pattern must not be empty, since its first character is read here. It is lower-cased
    // once, so that At has to convert only the text. The table has one entry for each possible
    // UTF-16 unit.
    explicit FoldedMatcher(std::u32string_view pattern) : pattern_(pattern) {
        for (char32_t& c : pattern_) c = text::ToLower(c);
        starts_.assign(0x10000, false);
        for (char32_t u = 0; u < 0x10000; ++u) {
            if ((u >= 0xD800 && u <= 0xDFFF) || text::ToLower(u) == pattern_[0]) starts_[u] = true;
        }
    }

    /// The end of a match that starts at pos, or -1.
    Pos16 At(std::u16string_view units, Pos16 pos) const {
        std::size_t i = static_cast<std::size_t>(pos);
        for (const char32_t want : pattern_) {
            // A text that ends before the pattern does is no match.
            if (i >= units.size()) return -1;
            const text::Decoded d = text::DecodeUtf16(units, i);
            if (text::ToLower(d.cp) != want) return -1;
            i += d.len;
        }
        return static_cast<Pos16>(i);
    }

    /// The first match at or after pos.
    Match Find(std::u16string_view units, Pos16 pos) const {
        for (std::size_t i = static_cast<std::size_t>(pos); i < units.size(); ++i) {
            if (!starts_[units[i]]) continue;
            if (units[i] >= 0xDC00 && units[i] <= 0xDFFF && i > 0 && units[i - 1] >= 0xD800 &&
                units[i - 1] <= 0xDBFF) {
                continue;  // the second half of a pair begins nothing
            }
            const Pos16 end = At(units, static_cast<Pos16>(i));
            if (end >= 0) return {static_cast<Pos16>(i), end, true};
        }
        return {};
    }

private:
    std::u32string pattern_;
    std::vector<bool> starts_;
};

}  // namespace

// Collects the new text from the first match to the end of the last and puts it in with one Patch.
// Replacing "-" by "+" in "a-b-c" gives first = 1, copied = 4 and out = "+b+", and the point goes
// to 1 + 3 = 4. Needs the tab set by Begin.
std::int64_t Minibuffer::ReplaceAll(port::TextPort& view, Pos16 from) {
    const Text& text = tab_->Buffer(view);
    // This view looks into the buffer itself, so the buffer must not be edited before the loop is
    // done with it.
    const std::u16string_view units = text.units();
    // Has to come before FoldedMatcher is built, which reads the pattern's first character.
    if (from_.empty()) return 0;
    std::u16string out;
    Pos16 first = -1;
    Pos16 copied = 0;  // the units before this are in out (from `first`)
    std::int64_t n = 0;
    const FoldedMatcher folded(codePoints(from_));
    Pos16 p = from;
    Pos16 noEmptyAt = from;  // an empty match here was the place of the last one
    // The end of the text itself is tried too, since a regular expression can match empty there.
    while (p <= text.Length()) {
        Match m;
        if (fold_ && !matcher_) {
            m = folded.Find(units, p);
        } else if (Pos16 start = 0, end = 0; matchFrom(units, p, start, end)) {
            if (start == end && start == noEmptyAt) {
                if (p >= text.Length()) break;
                // Stepping on by a character keeps the loop moving; from the same p the same empty
                // match would be found again without end. The character stepped over is not lost,
                // as copied stays behind and the next append takes it along.
                p = text.Next(p);
                continue;
            }
            m = {start, end, true};
        }
        if (!m.found) break;
        if (first < 0) {
            first = m.start;
            copied = m.start;
            out.reserve(units.size() - static_cast<std::size_t>(first));
        }
        out.append(units.substr(static_cast<std::size_t>(copied),
                                static_cast<std::size_t>(m.start - copied)));
        // The pattern's own spelling (the usual case) keeps the replacement as it is.
        out += replacementFor(units, m.start, m.end);
        copied = m.end;
        ++n;
        p = m.end;
        noEmptyAt = m.end;
    }
    // Without a match neither the text nor the selection is touched, so a caller that wants the
    // point somewhere must put it there.
    if (n == 0) return 0;
    const Pos16 newEnd = first + static_cast<Pos16>(out.size());
    tab_->Patch(view, first, copied, out);
    view.Select(newEnd, newEnd);
    return n;
}

void Minibuffer::finish(port::TextPort&, port::Services& services) {
    // The message comes first, because End sets the count back to 0.
    services.ShowMessage(countMessage(count_));
    End();
}

// Clearing tab_ is what stops the reading, so callers that still need the tab copy the pointer
// first. May be called with nothing running. The pattern and the replacement stay until the next
// query-replace begins or SetReplace is called.
void Minibuffer::End() {
    if (grouped_) grouped_->EndGroup();
    grouped_ = nullptr;
    tab_ = nullptr;
    purpose_ = Purpose::None;
    previous_.clear();
    count_ = 0;
}

// Works in two phases. While text is being read, only the quitting keys, Enter and, for M-x, Tab
// are taken; any other key goes back to the field. Once purpose_ is ReplaceAsk, every key is taken
// as an answer and the field is ignored.
MinibufferKeyResult Minibuffer::Key(port::TextPort& view, port::Services& services,
                                    std::string_view stroke, std::u16string_view field) {
    MinibufferKeyResult out;
    if (!Running()) return out;
    const bool quit = stroke == "Esc" || stroke == "Ctrl+G";
    if (purpose_ != Purpose::ReplaceAsk) {
        if (quit) {
            End();
            return {true, true, {}};
        }
        if (purpose_ == Purpose::ExtendedCommand && stroke == "Tab") {
            out.taken = true;
            out.setField = text::Utf8ToUtf16(CompleteCommand(text::Utf16ToUtf8(field)));
            return out;
        }
        if (stroke != "Enter") return out;  // typing edits the field
        out.taken = true;
        if (purpose_ == Purpose::ExtendedCommand) {
            // The identifier typed, or the one it completes to alone; else keep asking.
            std::string id = text::Utf16ToUtf8(field);
            const std::vector<std::string> all = CommandsStartingWith(id);
            // An exact name wins over longer ones that begin with it. Otherwise "query-replace"
            // could not be run beside "query-replace-regexp".
            const bool exact = std::find(all.begin(), all.end(), id) != all.end();
            if (!exact) {
                // Taken, but without setField or ended: the field keeps its text and the user can
                // type on.
                if (all.size() != 1) return out;
                id = all.front();
            }
            State* tab = tab_;
            Shared* shared = shared_;
            // The reading ends before the command runs, since the command may begin one of its
            // own. Ending afterwards would throw that one away. tab_ is null from here, hence the
            // copies.
            End();
            Context ctx{view, services, *shared};
            out.command = tab->Run(ctx, id).command;
            // A command that reads (M-x query-replace) keeps the minibuffer open.
            if (Running()) {
                out.setField = u"";
            } else {
                out.ended = true;
            }
            return out;
        }
        if (purpose_ == Purpose::GotoLine) {
            std::int64_t line = 0;
            bool number = !field.empty();
            for (const char16_t u : field) {
                if (u < u'0' || u > u'9') {
                    number = false;
                    break;
                }
                // Capped at every digit, so that no length of input overflows: the largest value
                // before the cap is 10 times 2^30 plus 9, which fits 64 bits. A line number that
                // large simply leads to the end of the text.
                line = std::min<std::int64_t>(line * 10 + (u - u'0'), 1 << 30);
            }
            if (!number) {
                // Not a number: asked again, as Emacs's read-number does.
                out.setField = u"";
                return out;
            }
            State* tab = tab_;
            End();
            out.ended = true;
            tab->Jump(view, LineStartOf(tab->Buffer(view), line));
            return out;
        }
        if (purpose_ == Purpose::RectangleString) {
            State* tab = tab_;
            Shared* shared = shared_;
            End();
            out.ended = true;
            Context ctx{view, services, *shared};
            tab->StringRectangle(ctx, controlBreaks(field));
            return out;
        }
        if (purpose_ == Purpose::ReplaceFrom) {
            if (field.empty()) {
                // An empty pattern cancels the command without a message.
                End();
                out.ended = true;
                return out;
            }
            if (std::string error; !takePattern(field, error)) {
                // A pattern the engine refuses: said, and the command ends.
                End();
                services.ShowMessage(error);
                out.ended = true;
                return out;
            }
            // The same reading goes on with the next question; the tab stays set and the next
            // Enter brings the replacement.
            purpose_ = Purpose::ReplaceTo;
            out.setField = u"";
            return out;
        }
        // ReplaceTo: the questions begin at the first match after the point.
        to_ = controlBreaks(field);
        purpose_ = Purpose::ReplaceAsk;
        count_ = 0;
        const Pos16 point = view.GetSelection().end();
        out.setField = u"";
        // With no match at all the point is put back and the message reports a count of 0.
        if (!findNext(view, point)) {
            view.Select(point, point);
            finish(view, services);
            out.ended = true;
        }
        return out;
    }
    // The questions: every key is an answer.
    out.taken = true;
    // Goes on to the next match, or leaves the point at `from` and ends the command when there is
    // none.
    const auto next = [&](Pos16 from) {
        if (findNext(view, from)) return;
        view.Select(from, from);
        finish(view, services);
        out.ended = true;
    };
    if (stroke == "Y" || stroke == "Space") {
        if (!replacedCurrent_) replaceCurrent(view);
        // Stored after the replacement, so the end is that of the new text. The matches kept here
        // lie before the current one, so later replacements do not shift them.
        previous_.push_back({matchStart_, matchEnd_, true});
        next(matchEnd_);
    } else if (stroke == "N" || stroke == "Backspace" || stroke == "Delete") {
        // The flag is passed on as it is: a match reached again by ^ may already be replaced, and
        // n does not undo that.
        previous_.push_back({matchStart_, matchEnd_, replacedCurrent_});
        next(matchEnd_);
    } else if (stroke == "!") {
        if (!replacedCurrent_) replaceCurrent(view);
        const Pos16 end = matchEnd_;
        // The undo group is open by now, whether this match was replaced just above or before a ^,
        // so the rest joins the same undo step.
        const std::int64_t rest = ReplaceAll(view, end);
        // ReplaceAll moves the point only when it replaced something; otherwise the last match
        // would stay selected.
        if (rest == 0) view.Select(end, end);
        count_ += rest;
        finish(view, services);
        out.ended = true;
    } else if (stroke == ".") {
        if (!replacedCurrent_) replaceCurrent(view);
        view.Select(matchEnd_, matchEnd_);
        finish(view, services);
        out.ended = true;
    } else if (stroke == "^") {
        // Steps back one match without undoing its replacement. The match left behind is not
        // stored, since the search comes upon it again. With no earlier match the key does
        // nothing.
        if (!previous_.empty()) {
            matchStart_ = previous_.back().start;
            matchEnd_ = previous_.back().end;
            replacedCurrent_ = previous_.back().replaced;  // a replaced one: y goes on
            previous_.pop_back();
            view.Select(matchStart_, matchEnd_);
        }
    } else {
        // q, Enter, Esc, Ctrl+G and any other key end the questions at the match's end.
        view.Select(matchEnd_, matchEnd_);
        finish(view, services);
        out.ended = true;
    }
    return out;
}

}  // namespace tamsor::emacs
