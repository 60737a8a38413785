// Colouring and occurrence marks: the core's spans painted inside withNonUndoFormatting, so a
// pass never enters the undo history, never moves the selection and never marks the document
// modified. Where the control cannot format outside its undo history, nothing is painted.
//
// Under Wine every format call costs about a millisecond (the control lays out the line again),
// and one of a whole text of 128 KiB one to two seconds, so a pass paints only the runs whose
// colour differs from what the control shows (kept per tab, following the edits) and spreads
// them over short slices from timer 1, the part on screen first. TAMSOR_PAINT_LOG names a file
// that gets one line of timings per planning and per slice.
#include "shell/highlight.h"

#include <richedit.h>
#include <richole.h>
#include <tom.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/app_state.h"
#include "shell/failure_log.h"
#include "shell/richedit.h"
#include "typography/typography.h"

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

// Paints spans in one attribute through one range of the text object model, moved from span to
// span, where the control has it; otherwise, or when the model refuses, paintSpan. Wine's
// control formats a range's font without following the selection; a new range and font per
// span cost it more with every range made (a pass over 128 KiB took 30 s instead of 4.5 s).
// The probe behind withNonUndoFormatting formats through a range's font too.
class SpanPainter {
public:
    explicit SpanPainter(HWND edit) : edit_(edit), doc_(textDocument(edit)) {}

    void paint(highlight::Span s, DWORD mask, COLORREF colour) {
        if (doc_ && paintRange(s, mask, colour)) return;
        paintSpan(edit_, s, colourFormat(mask, colour));
    }

private:
    bool paintRange(highlight::Span s, DWORD mask, COLORREF colour) {
        if (!range_) {
            if (FAILED(doc_->Range(s.Start, s.End, range_.put())) || !range_) return fail();
            if (FAILED(range_->GetFont(font_.put())) || !font_) return fail();
        } else if (FAILED(range_->SetRange(s.Start, s.End))) {
            return fail();
        }
        const long value = static_cast<long>(colour);
        if (FAILED(mask == CFM_COLOR ? font_->SetForeColor(value) : font_->SetBackColor(value))) {
            return fail();
        }
        return true;
    }
    bool fail() {
        font_.reset();
        range_.reset();
        doc_.reset();
        return false;
    }

    HWND edit_;
    ComPtr<ITextDocument> doc_;
    ComPtr<ITextRange> range_;
    ComPtr<ITextFont> font_;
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

double nowMs() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// One line of timings, when TAMSOR_PAINT_LOG names a file.
void logTiming(const char* what, double ms, std::size_t a, std::size_t b) {
    static const char* path = std::getenv("TAMSOR_PAINT_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %.1f ms %zu %zu\n", what, ms, a, b);
        std::fclose(f);
    }
}

// Painting stops after this long and goes on at the next tick of timer 1, this much later.
constexpr double kSliceMs = 40.0;
constexpr UINT kNextSliceMs = 10;

// The units shown in the view's formatting rectangle.
highlight::Span visibleSpan(HWND edit) {
    RECT rc{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
    POINTL top{rc.left, rc.top};
    POINTL bottom{rc.right, rc.bottom};
    const auto a = static_cast<std::int32_t>(
        SendMessageW(edit, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&top)));
    const auto b = static_cast<std::int32_t>(
        SendMessageW(edit, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&bottom)));
    return {std::max(a, 0), std::max(b + 1, a)};
}

// Takes the marks off by painting their spans on the theme's background, or, when the whole text
// was given another background (the theme changed since), gives it this one (a format of the
// whole text costs Wine's control seconds on a large text).
void clearMarks(Tab& t, HWND edit, const highlight::Palette& palette) {
    ColourState& c = t.colour;
    if (c.background != highlight::kUnknownColour && c.background != palette.background) {
        resetHighlights(edit, palette.background);
    } else {
        SpanPainter painter(edit);
        for (const highlight::Span& s : c.marks)
            painter.paint(s, CFM_BACKCOLOR, palette.background);
    }
    if (!c.marks.empty()) c.background = palette.background;
    c.marks.clear();
}

// What the source view shows follows its text: colours and marks move with the edits since;
// a text streamed in as a whole takes the control's default format, whose text colour is the
// theme's (appearance) and which has no marks.
void followText(Tab& t, const std::u16string& rich) {
    ColourState& c = t.colour;
    if (textReplacement(t.edit) != c.replacement) {
        c.shown.forget(rich);
        c.shown.fill(typography::EditorTheme(theApp.settings.dark).text.colorref());
        c.replacement = textReplacement(t.edit);
        c.marks.clear();
        c.background = highlight::kUnknownColour;
    } else {
        c.marks = highlight::SpansAfter(c.marks, c.shown.follow(rich, c.bounds));
    }
    c.bounds = {};
    Highlighter::noteSelection(t);
    c.previous = c.last;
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
    tab.colour.marks = spans;
}

void Highlighter::noteSelection(Tab& tab) {
    if (!tab.edit) return;
    const auto [a, b] = currentRange(tab.edit);
    ColourState& c = tab.colour;
    c.previous = c.last;
    c.last = {static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
              static_cast<std::int32_t>(textLength(tab.edit))};
}

void Highlighter::noteEdit(Tab& tab) {
    if (!tab.edit) return;
    ColourState& c = tab.colour;
    for (const ColourState::Selection& s : {c.previous, c.last}) c.bounds.note(s.a, s.b, s.length);
    noteSelection(tab);
    c.bounds.note(c.last.a, c.last.b, c.last.length);
}

void Highlighter::highlightCurrent() {
    Tab* t = colourableTab();
    if (!t) return;
    ColourState& c = t->colour;
    const highlight::Palette palette = editorPalette();
    HWND edit = t->edit;
    const bool sameText = textRevision(edit) == c.revision &&
                          textReplacement(edit) == c.replacement &&
                          c.foreground == palette.foreground;
    if (!(c.pending() && sameText)) {
        // A new plan: what the view shows follows the text, then the runs that differ from the
        // colours wanted now.
        const double t0 = nowMs();
        c.plan.clear();
        c.next = 0;
        if (!highlight::MayBeWithinColourLimit(static_cast<std::size_t>(textLength(edit)))) {
            return;
        }
        const std::u16string units = controlUnits(edit);
        if (!highlight::WithinColourLimit(highlight::Utf8Length(units))) return;
        const std::u16string rich = highlight::RichTextUnits(std::u16string_view(units));
        followText(*t, rich);
        const std::vector<highlight::Colour> wanted = highlight::WantedColours(
            highlight::PaintRuns(highlight::TokenPaints(t->d->Language, highlight::ScanText(units)),
                                 rich.size()),
            rich.size(), palette.foreground);
        c.plan = highlight::FirstWhere(c.shown.differences(wanted), visibleSpan(edit));
        c.revision = textRevision(edit);
        c.foreground = palette.foreground;
        const auto [a, b] = currentRange(edit);
        withNonUndoFormatting(edit, theApp.formatting, [&] {
            const QuietNotifications quiet(edit);
            clearMarks(*t, edit, palette);
            applySelectedMatches(*t, edit, rich, palette.occurrence, a, b);
        });
        logTiming("plan", nowMs() - t0, c.plan.size(), rich.size());
    }
    if (!c.pending()) return;
    // One slice; a control that cannot format outside its undo history stays uncoloured.
    const double t0 = nowMs();
    const std::size_t first = c.next;
    const bool ran = withNonUndoFormatting(edit, theApp.formatting, [&] {
        const QuietNotifications quiet(edit);
        SpanPainter painter(edit);
        while (c.pending()) {
            const highlight::ColourRun& run = c.plan[c.next++];
            painter.paint(run.span, CFM_COLOR, run.colour);
            c.shown.painted(run);
            if (nowMs() - t0 >= kSliceMs) break;
        }
    });
    logTiming("slice", nowMs() - t0, c.next - first, c.plan.size() - c.next);
    if (!ran) {
        c.plan.clear();
        c.next = 0;
        return;
    }
    if (c.pending()) startTimer(theApp.hwnd, kTimerColor, kNextSliceMs);
}

void Highlighter::highlightOccurrences() {
    Tab* t = colourableTab();
    if (!t) return;
    const auto [a, b] = currentRange(t->edit);
    if (a == b && t->matchCount == 0) return;
    if (!highlight::MayBeWithinColourLimit(static_cast<std::size_t>(textLength(t->edit)))) {
        return;
    }
    const std::u16string units = controlUnits(t->edit);
    if (!highlight::WithinColourLimit(highlight::Utf8Length(units))) return;
    const highlight::Palette palette = editorPalette();
    const std::u16string rich = highlight::RichTextUnits(std::u16string_view(units));
    followText(*t, rich);
    HWND edit = t->edit;
    withNonUndoFormatting(edit, theApp.formatting, [&] {
        const QuietNotifications quiet(edit);
        // Without marks there is nothing to clear: the whole-text format is skipped, which some
        // controls pay for with a layout of every line.
        clearMarks(*t, edit, palette);
        applySelectedMatches(*t, edit, rich, palette.occurrence, a, b);
    });
}

}  // namespace tamsor::shell
