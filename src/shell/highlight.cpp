// Colouring and occurrence marks: the core's spans painted with EM_EXSETSEL and
// EM_SETCHARFORMAT inside withNonUndoFormatting, so a pass never enters the undo history,
// never moves the selection and never marks the document modified. Where the control cannot
// format outside its undo history, nothing is painted.
#include "shell/highlight.h"

#include <richedit.h>
#include <richole.h>
#include <tom.h>

#include <string>

#include "shell/app_state.h"
#include "shell/richedit.h"

namespace tamsor::shell {
namespace {

// The control's text as UTF-16 units (line breaks as it gives them: CR LF or CR).
std::u16string controlUnits(HWND edit) {
    const int n = GetWindowTextLengthW(edit);
    std::wstring buf(static_cast<std::size_t>(n) + 4, L'\0');
    const int got = GetWindowTextW(edit, buf.data(), static_cast<int>(buf.size()));
    if (got <= 0 || static_cast<std::size_t>(got) >= buf.size()) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(buf.data()),
                          static_cast<std::size_t>(got));
}

CHARFORMAT2W colourFormat(DWORD mask, COLORREF colour) {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = mask;
    if (mask == CFM_COLOR) cf.crTextColor = colour;
    if (mask == CFM_BACKCOLOR) cf.crBackColor = colour;
    return cf;
}

void setFormat(HWND edit, WPARAM scope, const CHARFORMAT2W& cf) {
    SendMessageW(edit, EM_SETCHARFORMAT, scope, reinterpret_cast<LPARAM>(&cf));
}

// One span in one attribute: select it, then format the selection.
void paintSpan(HWND edit, highlight::Span s, const CHARFORMAT2W& cf) {
    CHARRANGE r{s.Start, s.End};
    SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    setFormat(edit, SCF_SELECTION, cf);
}

// Paints spans in one attribute through the text object model where the control has it: the
// font of a range takes the colour without the selection moving, which Wine's control does
// several times faster than selecting and formatting the selection (it lays the line out once
// instead of also following the selection). Otherwise, or when the model refuses, paintSpan.
// The probe behind withNonUndoFormatting tries this path too.
class SpanPainter {
public:
    explicit SpanPainter(HWND edit) : edit_(edit), doc_(textDocument(edit)) {}

    void paint(highlight::Span s, DWORD mask, COLORREF colour) {
        if (doc_ && paintRange(s, mask, colour)) return;
        paintSpan(edit_, s, colourFormat(mask, colour));
    }

private:
    bool paintRange(highlight::Span s, DWORD mask, COLORREF colour) {
        ComPtr<ITextRange> range;
        if (FAILED(doc_->Range(s.Start, s.End, range.put())) || !range) return false;
        ComPtr<ITextFont> font;
        if (FAILED(range->GetFont(font.put())) || !font) return false;
        const long value = static_cast<long>(colour);
        return SUCCEEDED(mask == CFM_COLOR ? font->SetForeColor(value) : font->SetBackColor(value));
    }

    HWND edit_;
    ComPtr<ITextDocument> doc_;
};

// While a pass paints, the control sends no change, selection or scroll notifications: the
// owner ignores them then anyway, and a pass selects every span it paints.
class QuietNotifications {
public:
    explicit QuietNotifications(HWND edit)
        : edit_(edit), mask_(static_cast<DWORD>(SendMessageW(edit, EM_GETEVENTMASK, 0, 0))) {
        SendMessageW(edit_, EM_SETEVENTMASK, 0, 0);
    }
    ~QuietNotifications() { SendMessageW(edit_, EM_SETEVENTMASK, 0, mask_); }
    QuietNotifications(const QuietNotifications&) = delete;
    QuietNotifications& operator=(const QuietNotifications&) = delete;

private:
    HWND edit_;
    DWORD mask_;
};

// The active tab when its source view is the one shown.
Tab* colourableTab() {
    Tab* t = theApp.activeTab();
    if (!t || !t->edit || t->d->Table || t->d->Visual) return nullptr;
    return t;
}

}  // namespace

static_assert(sizeof(CHARFORMAT2W) == 116);

highlight::Palette editorPalette() {
    return highlight::EditorPalette(theApp.settings.dark);
}

void resetForeground(HWND edit, COLORREF colour) {
    setFormat(edit, SCF_ALL, colourFormat(CFM_COLOR, colour));
}

void resetHighlights(HWND edit, COLORREF colour) {
    const CHARFORMAT2W cf = colourFormat(CFM_BACKCOLOR, colour);
    setFormat(edit, SCF_ALL, cf);
    setFormat(edit, SCF_DEFAULT, cf);
}

void applySelectedMatches(Tab& tab, HWND edit, std::u16string_view units, COLORREF colour,
                          long selStart, long selEnd) {
    const auto spans =
        highlight::OtherOccurrences(units, static_cast<std::int32_t>(selStart),
                                    static_cast<std::int32_t>(selEnd), highlight::kMaxOccurrences);
    SpanPainter painter(edit);
    for (const highlight::Span& s : spans) painter.paint(s, CFM_BACKCOLOR, colour);
    tab.matchCount = static_cast<int>(spans.size());
}

void Highlighter::highlightCurrent() {
    Tab* t = colourableTab();
    if (!t) return;
    const std::u16string units = controlUnits(t->edit);
    if (!highlight::WithinColourLimit(highlight::Utf8Length(units))) return;
    const highlight::Palette palette = editorPalette();
    // Everything that needs no control is worked out before painting starts.
    const std::u16string rich = highlight::RichTextUnits(std::u16string_view(units));
    // Painted as runs that do not overlap: the same colours as the token spans painted in
    // order, with fewer formatting calls (each costs a layout of its line in some controls).
    const std::vector<highlight::Paint> paints = highlight::PaintRuns(
        highlight::TokenPaints(t->d->Language, highlight::ScanText(units)), rich.size());
    const auto [a, b] = currentRange(t->edit);
    HWND edit = t->edit;
    // A control that cannot format outside its undo history stays uncoloured.
    withNonUndoFormatting(edit, theApp.formatting, [&] {
        const QuietNotifications quiet(edit);
        resetForeground(edit, palette.foreground);
        resetHighlights(edit, palette.background);
        SpanPainter painter(edit);
        for (const highlight::Paint& p : paints) {
            painter.paint(p.span, CFM_COLOR, highlight::RoleColour(p.role));
        }
        applySelectedMatches(*t, edit, rich, palette.occurrence, a, b);
    });
}

void Highlighter::highlightOccurrences() {
    Tab* t = colourableTab();
    if (!t) return;
    const auto [a, b] = currentRange(t->edit);
    if (a == b && t->matchCount == 0) return;
    const std::u16string units = controlUnits(t->edit);
    if (!highlight::WithinColourLimit(highlight::Utf8Length(units))) return;
    const highlight::Palette palette = editorPalette();
    const std::u16string rich = highlight::RichTextUnits(std::u16string_view(units));
    HWND edit = t->edit;
    withNonUndoFormatting(edit, theApp.formatting, [&] {
        const QuietNotifications quiet(edit);
        // Without marks there is nothing to clear: the whole-text format is skipped, which some
        // controls pay for with a layout of every line.
        if (t->matchCount > 0) resetHighlights(edit, palette.background);
        applySelectedMatches(*t, edit, rich, palette.occurrence, a, b);
    });
}

}  // namespace tamsor::shell
