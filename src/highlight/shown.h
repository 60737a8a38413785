// What a rich edit control shows of the text colours, kept beside it so that a colouring pass
// paints only the stretches whose colour must change. The control keeps the format of text that
// moves, so after an edit the known colours shift with the text; what the edit produced is
// unknown until painted. A pass is then a list of runs to paint, which the shell may spread over
// several slices (the part on screen first), noting each run as it is painted.
//
// Positions are UTF-16 units of the rich-text form (highlight.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/highlight.h"

namespace tamsor::highlight {

/// A colour that no paint gives: the unit's colour is not known.
inline constexpr Colour kUnknownColour = 0xFFFFFFFFu;

/// One stretch to paint in one text colour.
struct ColourRun {
    Span span;
    Colour colour = 0;
    friend bool operator==(const ColourRun&, const ColourRun&) = default;
};

/// The text colour wanted on every unit of a text of `length` units: the token colour of the
/// paint that wins there (later wins), else the plain foreground.
std::vector<Colour> WantedColours(const std::vector<Paint>& paints, std::size_t length,
                                  Colour foreground);

/// One edit: `Removed` units at `Start` of the old text became `Inserted` units of the new.
struct TextEdit {
    std::int32_t Start = 0;
    std::int32_t Removed = 0;
    std::int32_t Inserted = 0;
    friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

/// Where edits since the colours were last known may have happened, as the selections seen
/// meanwhile tell it (every edit in a control replaces its selection): the smallest distance of
/// a selection from the start and from the end of the text at the time. Text with the same
/// units before and after may still have been replaced (a paste of the same words over them),
/// so the edit found by comparing the texts is widened to these bounds.
struct EditBounds {
    std::int32_t FromStart = INT32_MAX;
    std::int32_t FromEnd = INT32_MAX;
    /// A selection [a, b) of a text of `length` units.
    void note(std::int32_t a, std::int32_t b, std::int32_t length);
    bool any() const { return FromStart != INT32_MAX; }
};

/// The one edit that turns `before` into `after`, covering every unit an edit may have produced
/// there: the common start and end of both texts, shrunk where the same insertion or removal
/// could have been made further out in a repeated stretch ("ll" typed into "hello"), and widened
/// to `bounds`. An edit of nothing (Removed and Inserted 0) when the texts are equal and no
/// selection was seen.
TextEdit EditBetween(std::u16string_view before, std::u16string_view after,
                     const EditBounds& bounds = {});

/// Spans of the old text where they are after the edit. A span the edit overlaps or borders
/// also covers what the edit inserted, since text typed beside formatted text may take its
/// format.
std::vector<Span> SpansAfter(const std::vector<Span>& spans, const TextEdit& edit);

/// The text colours a control shows, per unit of the text it shows.
class ShownColours {
public:
    /// Nothing is known of the colours of `text` (a new text, or one replaced by other means).
    void forget(std::u16string_view text);
    /// Every unit of the text now shows `colour` (after one format of the whole text).
    void fill(Colour colour);
    /// The control's text became `text`: known colours move with the text, what the edit made
    /// is unknown. Same as forget when nothing was known. Gives the edit followed.
    TextEdit follow(std::u16string_view text, const EditBounds& bounds = {});
    /// The run was painted.
    void painted(const ColourRun& run);

    /// The runs that make the control show `wanted` (one colour per unit of text()): every
    /// maximal stretch of one wanted colour holding units that show something else, in text
    /// order. A stretch that already shows its colour is left out.
    std::vector<ColourRun> differences(const std::vector<Colour>& wanted) const;

    const std::u16string& text() const { return text_; }
    const std::vector<Colour>& colours() const { return colours_; }
    /// Whether the colours of any text are tracked.
    bool known() const { return tracking_; }

private:
    std::u16string text_;
    std::vector<Colour> colours_;
    bool tracking_ = false;
};

/// The runs reordered for painting: those that meet `first` (the part on screen) first, then the
/// ones after it, then the ones before it, each group in text order.
std::vector<ColourRun> FirstWhere(const std::vector<ColourRun>& runs, Span first);

}  // namespace tamsor::highlight
