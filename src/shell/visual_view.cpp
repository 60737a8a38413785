// The Markdown visual view.
#include "shell/visual_view.h"

#include <richedit.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/lines.h"
#include "app/titles.h"
#include "shell/app_state.h"
#include "shell/appearance.h"
#include "shell/handles.h"
#include "shell/richedit.h"
#include "shell/tabs.h"
#include "shell/winapi.h"
#include "structured/markdown.h"

namespace tamsor::shell {
namespace {

// Documents up to this many bytes of UTF-8 text are shown in the visual view.
constexpr std::size_t kVisualLimit = 131072;
constexpr char kNotMarkdown[] = "右下からMarkdown形式を選択してください";
constexpr char kTooLarge[] = "Visualは128 KiBまで対応しています。Sourceを利用してください。";

// The visual view's own colours.
constexpr COLORREF kDarkText = RGB(225, 225, 225);
constexpr COLORREF kDarkBackground = RGB(27, 30, 34);
constexpr COLORREF kLightText = RGB(34, 34, 34);
constexpr COLORREF kLightBackground = RGB(255, 255, 255);

// The size of a heading in twips by the number of number signs of its mark.
LONG headingTwips(std::string_view prefix) {
    const std::size_t level = prefix.find_first_not_of('#');
    switch (level == std::string_view::npos ? prefix.size() : level) {
        case 1:
            return 420;
        case 2:
            return 360;
        case 3:
            return 320;
        default:
            return 300;
    }
}

void putVisualText(HWND view, std::string_view text) {
    const ScopedFlag suppress(theApp.suppressChange);
    const std::u16string units = app::ControlText(text);
    showCertainScrollBars(view, units);
    streamText(view, units);
}

void putSourceText(Tab& t) {
    const ScopedFlag suppress(theApp.suppressChange);
    streamText(t.edit, app::ControlText(t.d->Text));
}

// The visual view's text as a document text (LF breaks).
std::string visualText(const Tab& t) {
    return getDocumentText(t.visual);
}

}  // namespace

void VisualView::toggle() {
    Tab* t = theApp.activeTab();
    if (!t) return;
    auto& d = *t->d;
    if (d.Language != "Markdown") {
        mbox(theApp.hwnd, kNotMarkdown, app::kAppName, MB_ICONINFORMATION);
        return;
    }
    if (d.Visual) {
        if (t->visualDirty) {
            sync(*t);
            d.Dirty = true;
            putSourceText(*t);
            applyLineHeight(t->edit);
        }
        d.Visual = false;
    } else {
        d.Text = getDocumentText(t->edit);
        if (d.Text.size() > kVisualLimit) {
            mbox(theApp.hwnd, kTooLarge, app::kAppName, MB_ICONINFORMATION);
            return;
        }
        structured::VisualMarkdown v = structured::MarkdownToVisual(d.Text);
        d.VisualPrefixes = std::move(v.Prefixes);
        t->visualText = std::move(v.Text);
        putVisualText(t->visual, t->visualText);
        applyStyle(*t);
        t->visualDirty = false;
        d.Visual = true;
    }
    updateTabTitle(*t);
    activateView(*t);
    updateFooter();
}

void VisualView::sync(Tab& t) {
    auto& d = *t.d;
    if (!d.Visual || !t.visualDirty) return;
    std::string edited = visualText(t);
    structured::MergedMarkdown merged =
        structured::MergeVisual(d.Text, t.visualText, edited, d.VisualPrefixes);
    d.Text = std::move(merged.Text);
    d.VisualPrefixes = std::move(merged.Prefixes);
    t.visualText = std::move(edited);
}

void VisualView::applyStyle(Tab& t) {
    HWND view = t.visual;
    if (!view) return;
    const bool dark = theApp.settings.dark;
    setColor(view, dark ? kDarkText : kLightText, dark ? kDarkBackground : kLightBackground);

    // The view was just given its text: the formatting is no edit of the user's, so it marks
    // nothing and leaves no undo step behind.
    {
        const ScopedFlag formatting(theApp.formatting);
        formatHeadings(t);
        SendMessageW(view, EM_SETSEL, 0, 0);
        SendMessageW(view, EM_EMPTYUNDOBUFFER, 0, 0);
        setModify(view, false);
    }
}

void VisualView::restyle(Tab& t) {
    HWND view = t.visual;
    if (!view || !t.d->Visual) return;
    // The headings are found in the text the view shows now, edits included.
    sync(t);
    const bool dark = theApp.settings.dark;
    setColor(view, dark ? kDarkText : kLightText, dark ? kDarkBackground : kLightBackground);
    const auto [a, b] = currentRange(view);
    const auto first = static_cast<long>(SendMessageW(view, EM_GETFIRSTVISIBLELINE, 0, 0));
    const auto action = [&] {
        formatHeadings(t);
        CHARRANGE keep{a, b};
        SendMessageW(view, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&keep));
    };
    // Outside the undo history where the control allows it; the user's own steps stay.
    if (!withNonUndoFormatting(view, theApp.formatting, action)) {
        const bool modified = getModify(view);
        const ScopedFlag formatting(theApp.formatting);
        action();
        setModify(view, modified);
    }
    const auto now = static_cast<long>(SendMessageW(view, EM_GETFIRSTVISIBLELINE, 0, 0));
    if (now != first) SendMessageW(view, EM_LINESCROLL, 0, first - now);
}

void VisualView::formatHeadings(Tab& t) {
    HWND view = t.visual;
    // Headings are formatted by selection.
    const std::vector<std::string>& prefixes = t.d->VisualPrefixes;
    std::string_view rest = t.visualText;
    long offset = 0;
    for (std::size_t i = 0;; ++i) {
        const std::size_t lf = rest.find('\n');
        const std::string_view line = rest.substr(0, lf);
        // A line's length in control positions; a lone CR inside it is a break there too,
        // one position like the unit it is.
        const long length = static_cast<long>(app::ControlText(line).size());
        if (i < prefixes.size() && !prefixes[i].empty() && prefixes[i][0] == '#') {
            CHARRANGE range{offset, offset + length};
            SendMessageW(view, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
            CHARFORMAT2W cf{};
            cf.cbSize = sizeof cf;
            cf.dwMask = CFM_BOLD | CFM_SIZE;
            cf.dwEffects = CFE_BOLD;
            cf.yHeight = headingTwips(prefixes[i]);
            SendMessageW(view, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        }
        offset += length + 1;
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
}

void VisualView::zoomChanged(int /*oldZoom*/) {
    for (auto& t : theApp.tabs) restyle(*t);
}

}  // namespace tamsor::shell
