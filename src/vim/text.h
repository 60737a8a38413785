// The Vim mode's immutable text snapshot: code points, rows, display columns and motions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tamsor::vim {

/// A position counted in code points of the snapshot (0 … n, n being the end of the text).
using CpPos = std::int64_t;
/// A position counted in UTF-16 units: the edit control's character position.
using Pos16 = std::int32_t;

/// A half-open range [Start, End) of code-point positions.
struct Span {
    CpPos Start = 0;
    CpPos End = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

/// The motions of the model, named once so that the engine's command table carries a value
/// rather than a name.
enum class MotionName {
    Left,
    Right,
    Up,
    Down,
    HalfUp,
    HalfDown,
    WordNext,
    WordPrev,
    WordEnd,
    LineStart,
    LineFirst,
    LineEnd,
    FirstLine,
    LastLine,
};
/// The motion of a name, or nothing for a name the model does not have.
std::optional<MotionName> ParseMotion(std::string_view name);

/// The three kinds of selection (and of register contents).
enum class SelectionKind { Character, Line, Block };
/// "visual-line" and "visual-block"; every other name is character-wise.
SelectionKind ParseSelectionKind(std::string_view kind);
/// "visual", "visual-line", "visual-block".
std::string_view SelectionKindName(SelectionKind kind);

/// Where a motion lands; known is false for a motion name the model does not have.
struct Landing {
    CpPos pos = 0;
    bool known = false;
};

/// 0 white space, 1 word character (letters, decimal digits, "_", combining marks), 2 other.
int wordClass(char32_t c);
/// Non-spacing and enclosing marks (categories Mn, Me); spacing marks (Mc) are not included.
bool combining(char32_t c);
/// Display cells of c when it starts at display column `column` (a tab reaches the next stop).
std::int64_t charWidth(char32_t c, std::int64_t column);

class Text;
/// Builds a snapshot from the control's whole text; CR LF and lone CR become LF, invalid
/// UTF-8 decodes to U+FFFD per bad byte. One pass over the text.
Text NewText(std::string_view utf8);
/// The same from the control's UTF-16 units; an unpaired surrogate becomes U+FFFD, which keeps
/// its one unit, so positions still match the control's.
Text NewText16(std::u16string_view units);

/// Every position handed to a method is first limited to 0 … n; rows to 0 … LineCount() - 1.
class Text {
public:
    Text();

    /// The code points after line-break normalisation (a copy: for tests and checks).
    std::u32string Chars() const;
    /// The code point at a position below n.
    char32_t Char(CpPos pos) const { return chars_[static_cast<std::size_t>(pos)]; }
    /// Code-point positions at which rows start; the first is 0.
    std::span<const CpPos> lines() const { return lines_; }

    /// n: the number of code points, also the position at the end of the text.
    CpPos Size() const { return static_cast<CpPos>(chars_.size()); }
    /// The control position (UTF-16 units) at which code point `pos` starts, pos clamped into
    /// 0 … n; at n the length of the text in UTF-16 units. Every line break is one unit here
    /// as in the control, so this is the control's character position.
    Pos16 ToUtf16(CpPos pos) const;

    /// The code point that contains UTF-16 position `pos16`; a position inside a surrogate
    /// pair maps to the pair. 0 below the text, n at or past its end.
    CpPos Index(Pos16 pos16) const;
    /// The row that holds the position.
    std::int64_t Row(CpPos pos) const;
    std::int64_t LineCount() const { return static_cast<std::int64_t>(lines_.size()); }
    /// First position of the row.
    CpPos RowStart(std::int64_t row) const;
    /// The LF that closes the row, or n for the last row; never a character of the row.
    CpPos RowEnd(std::int64_t row) const;

    /// One character forward, over any combining marks that follow it.
    CpPos Next(CpPos pos) const;
    /// One character back, onto the base character of any combining marks there. A mark
    /// that begins a row is its own character, so this never steps back onto a line break
    /// from inside a row.
    CpPos Prev(CpPos pos) const;
    /// The normal-mode caret for the position: never on a line break except on an empty row.
    CpPos Normal(CpPos pos) const;
    /// The first position in [start, end) that is not white space, else start.
    CpPos First(CpPos start, CpPos end) const;
    /// Display column of the position within its row (tabs and wide characters counted).
    std::int64_t Column(CpPos pos) const;
    /// The character whose cells cover display column `column` of the row, or the row's end.
    CpPos At(std::int64_t row, std::int64_t column) const;

    /// Runs a named motion ("left", "right", "up", "down", "half-up", "half-down",
    /// "word-next", "word-prev", "word-end", "line-start", "line-first", "line-end",
    /// "first-line", "last-line"). `counted` tells whether the user typed the count; `goal`
    /// is the display column kept by vertical motions. Counts below 1 count as 1.
    Landing Motion(CpPos pos, std::string_view name, std::int64_t count, bool counted,
                   std::int64_t goal) const;
    CpPos Motion(CpPos pos, MotionName name, std::int64_t count, bool counted,
                 std::int64_t goal) const;
    /// The spans a visual selection covers: kind "visual-line", "visual-block" or any other
    /// (character-wise, including the character under the later end).
    std::vector<Span> Selection(std::string_view kind, CpPos anchor, CpPos head) const;
    std::vector<Span> Selection(SelectionKind kind, CpPos anchor, CpPos head) const;
    /// One span per row of the rectangle between anchor and head, the head being at display
    /// column `headColumn`. A wide character on either edge is included whole.
    std::vector<Span> Block(CpPos anchor, CpPos head, std::int64_t headColumn) const;
    /// The last position that changing `count` words from `pos` covers (the end of the run
    /// that holds pos, then further word ends).
    CpPos WordChangeEnd(CpPos pos, std::int64_t count) const;

    /// Replaces the code points [start, end) with `with` (LF line breaks, no CR), keeping rows
    /// and UTF-16 offsets true: the snapshot then equals one built afresh from the edited text.
    /// Costs the edit plus a shift of the row and pair tables behind it; the characters sit in
    /// a gap buffer, so edits near one another move little.
    void Patch(CpPos start, CpPos end, std::u32string_view with);

    /// Builds the text again from UTF-16 units handed over in pieces, in the memory it already
    /// holds: Clear, Append16 every piece, Finish. The result equals NewText16 of the pieces
    /// joined (a CR ending one piece and an LF starting the next are one line break, a pair
    /// split between pieces one character), so a whole text read piece by piece costs no
    /// fresh memory of its size. `expected`: the units to come, reserved once.
    void Clear(std::size_t expected);
    void Append16(std::u16string_view units);
    void Finish();

    /// Same characters, rows and offsets.
    friend bool operator==(const Text& a, const Text& b);

private:
    friend Text NewText(std::string_view utf8);
    friend Text NewText16(std::u16string_view units);

    /// Code points in a gap buffer of 16-bit units, the gap following the last edit: two bytes
    /// per character. A code point that is not one unit outside the surrogate range (one above
    /// U+FFFF, or a surrogate value) is stored as a surrogate unit and looked up in a table of
    /// such characters by position.
    class Chars16 {
    public:
        std::size_t size() const { return buf_.size() - (gapEnd_ - gapStart_); }
        char32_t operator[](std::size_t i) const {
            const char16_t u = buf_[i < gapStart_ ? i : i + (gapEnd_ - gapStart_)];
            return IsMarker(u) ? escaped(i) : u;
        }
        /// Room for n code points and the gap that follows them.
        /// Building again in the same memory, a text a little longer than the last one must
        /// not take fresh memory: when it must grow, it grows by one more gap.
        void reserve(std::size_t n) {
            if (buf_.capacity() < n + gapFor(n)) buf_.reserve(n + 2 * gapFor(n));
        }
        /// Only while building, before the first edit (the gap is empty and at the end).
        void push_back(char32_t c) {
            if (NeedsEscape(c)) {
                escapes_.push_back({buf_.size(), c});
                buf_.push_back(kMarker);
            } else {
                buf_.push_back(static_cast<char16_t>(c));
            }
            gapStart_ = gapEnd_ = buf_.size();
        }
        /// Only while building: units that are no surrogate, taken as they are.
        void append(const char16_t* units, std::size_t n) {
            buf_.insert(buf_.end(), units, units + n);
            gapStart_ = gapEnd_ = buf_.size();
        }
        /// Empties the characters for building again, keeping the memory.
        void clear() {
            buf_.clear();
            escapes_.clear();
            gapStart_ = gapEnd_ = 0;
        }
        /// Ends the building: opens the gap at the end, so that the first edits move the
        /// text once but never reallocate it.
        void openGap() {
            gapStart_ = buf_.size();
            buf_.resize(buf_.size() + gapFor(buf_.size()));
            gapEnd_ = buf_.size();
        }
        void replace(std::size_t start, std::size_t end, std::u32string_view with);
        std::u32string copy() const;

    private:
        static constexpr char16_t kMarker = 0xD800;
        static bool IsMarker(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }
        static bool NeedsEscape(char32_t c) { return c >= 0xD800 && (c <= 0xDFFF || c > 0xFFFF); }
        static std::size_t gapFor(std::size_t n) { return std::max<std::size_t>(n / 32, 1024); }
        char32_t escaped(std::size_t i) const;

        /// Leaves new elements unset: every unit is written before it is read, and a fresh
        /// buffer is then touched once.
        template <class T>
        struct Uninitialised : std::allocator<T> {
            template <class U>
            struct rebind {
                using other = Uninitialised<U>;
            };
            Uninitialised() = default;
            template <class U>
            Uninitialised(const Uninitialised<U>&) noexcept {}
            template <class U>
            void construct(U* p) noexcept {
                ::new (static_cast<void*>(p)) U;
            }
            template <class U, class V>
            void construct(U* p, V&& v) noexcept {
                ::new (static_cast<void*>(p)) U(std::forward<V>(v));
            }
        };
        struct Escape {
            std::size_t pos;  // code-point position
            char32_t cp;
        };

        std::vector<char16_t, Uninitialised<char16_t>> buf_;
        std::size_t gapStart_ = 0;
        std::size_t gapEnd_ = 0;
        /// The escaped characters, ascending by position.
        std::vector<Escape> escapes_;
    };

    CpPos clamp(CpPos pos) const;
    std::int64_t clampRow(std::int64_t row) const;
    CpPos word(CpPos pos, MotionName name) const;

    Chars16 chars_;
    std::vector<CpPos> lines_;
    // The UTF-16 offset of code point i is i plus the number of code points above U+FFFF
    // before it, so the offsets are kept as the ascending indexes of those code points: a
    // table of n + 1 offsets would double the snapshot for what is in most texts an empty list.
    std::vector<CpPos> astral_;
    // While building piece by piece: the last piece ended in a CR (an LF first in the next
    // is part of that line break), or in a high surrogate (0 when not) that the next piece's
    // first unit may complete.
    bool pendingCR_ = false;
    char16_t pendingHigh_ = 0;
};

}  // namespace tamsor::vim
