// The chrome's geometry and texts, computed the same way on every paint.
#include "chrome/layout.h"

#include <algorithm>
#include <cstdio>

#include "app/layout.h"
#include "chrome/marks.h"
#include "text/utf.h"

namespace tamsor::chrome {
namespace {

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through whole.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

int codePoints(std::string_view s) {
    int n = 0;
    // The loop moves on by the decoded length, so it ends only if DecodeUtf8 reports at least one
    // byte at every position.
    for (std::size_t i = 0; i < s.size(); i += text::DecodeUtf8(s, i).len) ++n;
    return n;
}

std::string_view baseName(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
    // Trailing separators are gone by now, so "docs/old/" gives "old" and not an empty name. A
    // path of separators alone gives an empty one.
    const auto slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isVisualVimMode(std::string_view mode) {
    return mode == "visual" || mode == "visual-line" || mode == "visual-block";
}

// Appends paint operations in order.
struct Painter {
    std::vector<DrawOp>& ops;
    void fill(Rect r, Role role) {
        // Dropping empty rectangles lets callers pass fields that were not placed without testing
        // them.
        if (!r.empty()) ops.push_back(FillOp{r, role});
    }
    void text(std::string s, Rect r, Role role, Font font, Align align) {
        // Only the string is tested here, so callers must check the rectangle themselves when a
        // field may be absent.
        if (!s.empty()) ops.push_back(TextOp{r, std::move(s), role, font, align});
    }
    void horizontalRule(int y, int x1, int x2) { fill({x1, y, x2, y + 1}, Role::Rule); }
    void verticalRule(int x, int y1, int y2) { fill({x, y1, x + 1, y2}, Role::Rule); }
};

}  // namespace

ChromeColors chromeColors(bool dark) {
    if (dark) {
        // The eight colours are told apart by position alone, so both themes must list them in the
        // same order.
        return {{{24, 26, 29},
                 {30, 32, 35},
                 {39, 42, 46},
                 {218, 221, 224},
                 {136, 143, 150},
                 {54, 58, 62},
                 {217, 171, 99},
                 {62, 78, 91}}};
    }
    return {{{248, 247, 243},
             {238, 237, 232},
             {227, 226, 220},
             {42, 47, 50},
             {109, 115, 116},
             {211, 212, 205},
             {146, 99, 36},
             {203, 222, 228}}};
}

int fontPixels(int points, int dpi) {
    // The sign is turned because callers add padding to the result and compare it with a least
    // height.
    return -typography::UIFontHeight(points, dpi);
}

int chromeTabHeight(int dpi, int tabFontPoints) {
    // The padding and the floor are plain pixels; only the font follows the dpi. A 20 pixel font
    // gives 36, a 24 pixel font 40.
    return std::max(fontPixels(tabFontPoints, dpi) + 16, 36);
}

int chromeTabBottom(int dpi, int tabFontPoints) {
    // Must give the same value as tabBottom in chromeMetrics. The strip height 46 also stands
    // there and in menuLabelRects, so change all three together.
    return typography::ScaleForDpi(dpi, 46) + chromeTabHeight(dpi, tabFontPoints);
}

int chromeFooterHeight(int dpi, int footerFontPoints) {
    // Fonts up to 15 pixels share the floor of 29; 20 pixels give 34.
    return std::max(fontPixels(footerFontPoints, dpi) + 14, 29);
}

Metrics chromeMetrics(int dpi, int tabFontPoints, int footerFontPoints) {
    Metrics m;
    m.menuBottom = typography::ScaleForDpi(dpi, 46);
    m.tabHeight = chromeTabHeight(dpi, tabFontPoints);
    m.tabBottom = m.menuBottom + m.tabHeight;
    m.footerHeight = chromeFooterHeight(dpi, footerFontPoints);
    return m;
}

int menuFontHeight(int dpi) {
    // Negative, as Windows font heights are when they mean the character height and not the cell
    // height.
    return -typography::ScaleForDpi(dpi, 13);
}

std::array<Rect, 6> menuLabelRects(int dpi) {
    const int bottom = typography::ScaleForDpi(dpi, 46);
    std::array<Rect, 6> rects{};
    int x = typography::ScaleForDpi(dpi, 4);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const int width = typography::ScaleForDpi(dpi, i == 0 || i == 3 ? 72 : 54);
        rects[i] = {x, 0, x + width, bottom};
        // Adding up the scaled widths keeps neighbouring labels touching at any dpi, with no gap
        // or overlap from rounding. Unscaled, the six labels run from 4 to 364.
        x += width;
    }
    return rects;
}

// The cases go from strongest to weakest: without a tab only the key mode shows, and a table hides
// the Vim or Emacs state. Vim in "visual-line" with "2d" pending gives "VIM · VISUAL LINE  2d".
std::string modeLabel(const ModeState& m) {
    std::string label;
    if (!m.hasTab) {
        label = upper(m.keyMode);
    } else if (m.table) {
        label = "TABLE";
    } else if (m.keyMode == "Vim") {
        std::string mode(m.vimMode.empty() ? "normal" : m.vimMode);
        std::replace(mode.begin(), mode.end(), '-', ' ');
        label = "VIM · " + upper(mode);
    } else if (m.keyMode == "Emacs") {
        // A numeric argument hides the mark, since the label has room for one of them.
        if (m.emacsArg) {
            label = "Emacs · " + std::to_string(*m.emacsArg);
        } else if (m.emacsMark) {
            label = "Emacs · MARK";
        } else {
            label = "Emacs";
        }
    } else {
        label = upper(m.keyMode);
    }
    if (!m.pendingKeys.empty()) {
        label += "  ";
        label += m.pendingKeys;
    }
    return label;
}

ModeColors modeLabelColors(const ModeState& m) {
    // The same conditions as in modeLabel, so the special colours appear only when the label names
    // a Vim mode. Normal and unknown modes fall through to the default pair.
    if (m.hasTab && !m.table && m.keyMode == "Vim") {
        if (m.vimMode == "insert" || m.vimMode == "replace")
            return {Role::Accent, Role::WindowBackground};
        if (isVisualVimMode(m.vimMode)) return {Role::Pressed, Role::PrimaryText};
    }
    return {Role::ControlFill, Role::Accent};
}

int tabNaturalWidth(std::string_view title) {
    // An empty title gives 138, 16 code points give 234, and from 17 on the cap of 236 holds.
    return std::min(138 + 6 * codePoints(title), 236);
}

// Moves the first tab left to reach the active one, or right until everything from it to the
// active tab fits. With width 600 the limit is 530; for tabs of 198 each and tab 3 active, starts
// 0 and 1 need 792 and 594, so the result is 2.
int ensureActiveChromeTab(std::span<const ChromeTab> tabs, int active, int firstVisible,
                          int width) {
    // Without a valid active tab the scroll position stays.
    if (active < 0 || active >= static_cast<int>(tabs.size())) return firstVisible;
    int first = std::min(firstVisible, active);
    // The 70 pixels are the room layoutChrome also keeps free for the new-tab and overflow
    // buttons.
    const int limit = std::max(width - 70, 138);
    auto span = [&] {
        int sum = 0;
        // A negative start is summed from 0, which keeps the index into tabs valid. The result
        // itself may stay negative; layoutChrome clamps it.
        for (int i = std::max(first, 0); i <= active; ++i) {
            sum += tabNaturalWidth(tabs[static_cast<std::size_t>(i)].title);
        }
        return sum;
    };
    while (first < active && span() > limit) ++first;
    return first;
}

// Nothing means that no view strip is painted and no view button can be hit. The table flag
// matters only for CSV and TSV, the visual flag only for Markdown.
std::optional<ViewStripTexts> viewStripTexts(std::string_view language, bool table, bool visual) {
    const std::string name(language);
    if (language == "CSV" || language == "TSV") {
        if (table)
            return ViewStripTexts{name + "   /   表 · セルをダブルクリックして編集",
                                  "テキスト表示  F6"};
        return ViewStripTexts{name + "   /   テキスト", "表として表示  F6"};
    }
    if (language == "XML" || language == "JSON" || language == "JSONL") {
        return ViewStripTexts{name + "   /   テキスト編集", "整形して編集  F6"};
    }
    if (language == "Markdown") {
        if (visual) return ViewStripTexts{"MARKDOWN   /   Visual editor", "Source  F6"};
        return ViewStripTexts{"MARKDOWN   /   Source editor", "Visual  F6"};
    }
    return std::nullopt;
}

std::string loadingText(int percent) {
    return "読み込み中 " + std::to_string(std::clamp(percent, 0, 100)) + "%";
}

// Works in two passes: the first measures the fields and decides which ones show, the second
// places those from both ends. Both must count gaps alike, or the two groups could meet.
FooterRects layoutFooter(const FooterTexts& texts, int width, int top, int bottom, int dpi,
                         const TextMeasure& measure) {
    const auto scaled = [dpi](int v) { return typography::ScaleForDpi(dpi, v); };
    const auto textWidth = [&](const std::string& t) {
        // A negative measurement counts as 0, so it cannot shrink a field below its padding.
        return t.empty() ? 0 : std::max(measure(Font::Footer, t), 0);
    };
    const int pad = scaled(6);     // inside a field, either side of its text
    const int gap = scaled(4);     // between fields
    const int margin = scaled(6);  // at both ends of the footer
    const int y1 = top + 4, y2 = bottom - 4;

    // Natural widths.
    const auto field = [&](const std::string& t) { return t.empty() ? 0 : textWidth(t) + 2 * pad; };
    const int zoomLabel = field(texts.zoom);
    const int newline = field(texts.newline);
    const int encoding = field(texts.encoding);
    // Both zoom buttons take the width of the wider sign, which keeps them equal.
    const int step = std::max({textWidth("−"), textWidth("+"), scaled(8)}) + 2 * pad;
    // The icon brings one more pad, between it and the text; layoutChrome paints with the same
    // sums.
    const int icon = texts.languageIcon ? kIconSize + pad : 0;
    const int language = texts.language.empty() ? 0 : textWidth(texts.language) + icon + 2 * pad;
    // Position and file name are drawn without a box, so one pad is enough.
    const int position = texts.position.empty() ? 0 : textWidth(texts.position) + pad;
    const int file = texts.file.empty() ? 0 : textWidth(texts.file) + pad;
    const int mode =
        texts.mode.empty() ? 0 : std::max(scaled(95), textWidth(texts.mode) + scaled(18));
    const int modeLeast = std::min(mode, scaled(60));
    // Below the room for an ellipsis and about three letters the file name is left out.
    const int fileLeast = std::min(file, textWidth("…") + textWidth("abc") + pad);

    // What always shows, then the others while they fit, the last to give way first.
    const int room = width - 2 * margin;
    int used = 0;
    const auto take = [&](int w) {
        // A gap is added before every field but the first: widths 50 and 40 with a gap of 4 use
        // 94.
        if (w > 0) used += (used > 0 ? gap : 0) + w;
    };
    // These three are taken without a test. If they fill the room alone, nothing below fits.
    take(zoomLabel);
    take(newline);
    take(encoding);
    const auto fits = [&](int w) { return used + (used > 0 ? gap : 0) + w <= room; };
    int modeWidth = 0, fileWidth = 0;
    bool steps = false, showLanguage = false, showPosition = false;
    // Runs once; each break ends the selection, so a field that does not fit also keeps out those
    // after it, even narrower ones.
    do {
        if (mode > 0) {
            if (fits(mode)) {
                modeWidth = mode;
            } else if (fits(modeLeast)) {
                // A squeezed mode label takes all that is left, so nothing can follow. With room
                // 300, 200 used and a gap of 4, a label of 120 gets 96.
                modeWidth = room - used - (used > 0 ? gap : 0);
                take(modeWidth);
                break;
            } else {
                break;
            }
            take(modeWidth);
        }
        // The two buttons stand on either side of the zoom label: fits adds one gap and this sum
        // holds the other.
        if (!fits(2 * step + gap)) break;
        steps = true;
        take(2 * step + gap);
        if (language > 0) {
            if (!fits(language)) break;
            showLanguage = true;
            take(language);
        }
        if (position > 0) {
            if (!fits(position)) break;
            showPosition = true;
            take(position);
        }
        if (file > 0 && fits(fileLeast)) {
            // The file name comes last and shrinks to the room left.
            fileWidth = std::min(file, room - used - (used > 0 ? gap : 0));
            take(fileWidth);
        }
    } while (false);

    // Right to left: zoom group, language, newline, encoding, position; then from the left the
    // mode label and the file name.
    FooterRects r;
    int x = width - margin;
    // Each call moves x left past the field and a gap, so the order of the calls below is the
    // order on screen.
    const auto placeRight = [&](int w) {
        const Rect rect{x - w, y1, x, y2};
        x -= w + gap;
        return rect;
    };
    if (steps) r.zoomIn = placeRight(step);
    r.zoomLabel = placeRight(zoomLabel);
    if (steps) r.zoomOut = placeRight(step);
    if (showLanguage) r.language = placeRight(language);
    if (newline > 0) r.newline = placeRight(newline);
    if (encoding > 0) r.encoding = placeRight(encoding);
    if (showPosition) r.position = placeRight(position);
    int left = margin;
    if (modeWidth > 0) {
        r.modeLabel = {left, y1, left + modeWidth, y2};
        left += modeWidth + gap;
    }
    if (fileWidth > 0) r.file = {left, y1, left + fileWidth, y2};
    return r;
}

std::string footerLanguageName(std::string_view language, bool visual) {
    if (language == "Markdown") return visual ? "Markdown · Visual" : "Markdown · Source";
    return std::string(language);
}

std::string_view newlineName(std::string_view newline) {
    if (newline == "\r\n") return "CRLF";
    if (newline == "\r") return "CR";
    // Any other value, an empty one included, counts as LF.
    return "LF";
}

ChromeLayout layoutChrome(const ChromeInput& in) {
    ChromeLayout out;
    const int dpi = typography::EditorDpi(in.dpi);
    out.metrics = chromeMetrics(dpi, in.tabFontPoints, in.footerFontPoints);
    out.colors = chromeColors(in.dark);
    const int w = in.width, h = in.height;
    // Metrics and colours are already set, so they hold for a window without area too; operations
    // and hit rectangles stay empty.
    if (w < 1 || h < 1) return out;

    const int mb = out.metrics.menuBottom, tb = out.metrics.tabBottom;
    HitMap& hits = out.hits;
    hits.menuBottom = mb;
    hits.tabBottom = tb;
    Painter p{out.ops};
    // Later operations paint over earlier ones, so the backgrounds must come before what lies on
    // them.
    p.fill({0, 0, w, h}, Role::WindowBackground);

    // Menu strip.
    p.fill({0, 0, w, mb}, Role::StripBackground);
    hits.menus = menuLabelRects(dpi);
    const int d = typography::ScaleForDpi(dpi, 7);
    for (std::size_t i = 0; i < hits.menus.size(); ++i) {
        const Rect r = hits.menus[i];
        if (static_cast<int>(i) == in.hotMenu) {
            p.fill({r.left + 2, d, r.right - 2, mb - d}, Role::ControlFill);
        }
        p.text(std::string(kMenuLabels[i]), r, Role::SecondaryText, Font::Menu, Align::Centered);
    }
    const int end = hits.menus.back().right;
    // Unscaled, the labels end at 364, so the caption needs a window at least 510 wide.
    if (end + 145 < w) {
        p.text("LOCAL WORKSPACE", {end + 12, 0, w - 18, mb}, Role::SecondaryText, Font::Footer,
               Align::Right);
    }
    p.horizontalRule(mb - 1, 0, w);

    // Tab strip.
    p.fill({0, mb, w, tb}, Role::StripBackground);
    const int count = static_cast<int>(in.tabs.size());
    // The inner max keeps the upper bound at 0 without tabs; std::clamp is undefined when its
    // bounds are crossed.
    out.firstVisible = std::clamp(in.firstVisible, 0, std::max(count - 1, 0));
    const int limit = std::max(w - 70, 120);
    int x = 0;
    for (int i = out.firstVisible; i < count; ++i) {
        const ChromeTab& tab = in.tabs[static_cast<std::size_t>(i)];
        const int natural = tabNaturalWidth(tab.title);
        // A tab that does not fit ends the row, unless it is the first, which is cut to the limit.
        // At width 500 the limit is 430: two tabs of 198 fit, a third would end at 594.
        if (x + natural > limit && x > 0) break;
        const int width = x + natural > limit ? limit - x : natural;
        if (width < 48) break;
        const bool active = i == in.active;
        if (active) {
            p.fill({x, mb, x + width, tb}, Role::WindowBackground);
            p.fill({x, mb, x + width, mb + 2}, Role::Accent);
        }
        // The stored index counts from the start of in.tabs, so clicks find the right tab when
        // earlier ones are scrolled out.
        hits.tabs.push_back({{x, mb, x + width, tb}, i});
        int titleLeft = x + 14;
        if (tab.dirty) {
            const int c = mb + (tb - mb) / 2;
            p.fill({x + 14, c - 2, x + 19, c + 3}, Role::Accent);
            // Moves the title 12 pixels right, past the 5 pixel mark for unsaved changes.
            titleLeft = x + 26;
        }
        // The title ends 4 pixels before the close box.
        p.text(tab.title, {titleLeft, mb, x + width - 31, tb},
               active ? Role::PrimaryText : Role::SecondaryText, Font::Tab, Align::LeftEllipsis);
        const Rect close{x + width - 27, mb + 3, x + width - 4, tb - 3};
        hits.closeBoxes.push_back({close, i});
        p.text("×", close, Role::SecondaryText, Font::Tab, Align::Centered);
        p.verticalRule(x + width - 1, mb + 3, tb - 4);
        x += width;
    }
    // x is now the right end of the last tab drawn, so this button follows the tabs while the
    // overflow button keeps to the window's edge.
    hits.newTab = {x + 3, mb + 3, x + 37, tb - 2};
    hits.overflow = {w - 39, mb + 3, w - 5, tb - 2};
    p.text("+", hits.newTab, Role::SecondaryText, Font::Tab, Align::Centered);
    p.text("⌄", hits.overflow, Role::SecondaryText, Font::Tab, Align::Centered);
    p.horizontalRule(tb - 1, 0, w);

    // View strip.
    const ActiveDocument* doc = in.document ? &*in.document : nullptr;
    if (doc) {
        if (auto texts = viewStripTexts(doc->language, doc->table, doc->visual)) {
            // An open find bar pushes the view strip down by its height.
            const int v = tb + (in.findVisible ? kFindBarHeight : 0);
            p.fill({0, v, w, v + app::kViewStripHeight}, Role::StripBackground);
            p.text(texts->caption, {15, v, w - 202, v + 35}, Role::PrimaryText, Font::Menu,
                   Align::LeftEllipsis);
            // In a narrower window the button is neither painted nor given a hit rectangle; the
            // caption keeps its right edge.
            if (w > 290) {
                hits.viewButton = {w - 188, v + 5, w - 14, v + 31};
                p.fill(hits.viewButton, Role::ControlFill);
                p.text(texts->button, hits.viewButton, Role::PrimaryText, Font::Menu,
                       Align::Centered);
            }
            p.horizontalRule(v + 35, 0, w);
        }
    }

    // Footer.
    const int f = h - out.metrics.footerHeight;
    p.fill({0, f, w, h}, Role::StripBackground);
    p.horizontalRule(f, 0, w);
    // Works on a copy whose tab and table flags come from the document, so the mode label cannot
    // disagree with the rest of the footer.
    ModeState mode = in.mode;
    mode.hasTab = doc != nullptr;
    mode.table = doc && doc->table;
    out.modeText = modeLabel(mode);

    FooterTexts texts;
    texts.mode = out.modeText;
    if (doc) {
        texts.file =
            doc->path.empty() ? std::string("未保存の文書") : std::string(baseName(doc->path));
        if (doc->loadPercent) {
            // The place of the file name goes to the bar, the position's to the percent.
            texts.file.clear();
            texts.position = loadingText(*doc->loadPercent);
        } else if (!doc->table) {
            char buf[64];
            // The caret counts from 0 and the text from 1; negative values show as 1. A table gets
            // no position at all.
            std::snprintf(buf, sizeof buf, "Ln %d, Col %d", std::max(doc->caretLine, 0) + 1,
                          std::max(doc->caretColumn, 0) + 1);
            texts.position = buf;
        }
        texts.encoding = doc->encodingName;
        texts.newline = std::string(newlineName(doc->newline)) + " ▾";
        texts.language = footerLanguageName(doc->language, doc->visual) + "  ▾";
        texts.languageIcon = languageMarkFor(doc->language).has_value();
    } else {
        // Newline, encoding, position and file stay empty here, and layoutFooter gives empty texts
        // no field.
        texts.language = "  ▾";
    }
    texts.zoom = std::to_string(in.zoom) + "%  ▾";
    const int footerPixels = fontPixels(in.footerFontPoints, dpi);
    // Without a measuring function each code point counts as six tenths of the font's pixel size:
    // ten of them at 15 pixels make 90. Multiplying first keeps the fraction until the end.
    const TextMeasure measure =
        in.measure ? in.measure : TextMeasure([footerPixels](Font, std::string_view t) {
            return codePoints(t) * footerPixels * 6 / 10;
        });
    const FooterRects fields = layoutFooter(texts, w, f, h, dpi, measure);
    hits.modeLabel = fields.modeLabel;
    hits.newline = fields.newline;
    hits.language = fields.language;
    hits.encoding = fields.encoding;
    hits.zoomOut = fields.zoomOut;
    hits.zoomLabel = fields.zoomLabel;
    hits.zoomIn = fields.zoomIn;

    if (!fields.modeLabel.empty()) {
        const ModeColors colors = modeLabelColors(mode);
        p.fill(fields.modeLabel, colors.box);
        p.text(out.modeText, fields.modeLabel, colors.text, Font::Footer, Align::CenteredEllipsis);
    }
    if (!fields.file.empty()) {
        // Uses the footer's full height, since this text has no box to stay inside.
        p.text(texts.file, {fields.file.left, f, fields.file.right, h}, Role::SecondaryText,
               Font::Footer, Align::LeftEllipsis);
    }
    if (doc && doc->loadPercent && !fields.position.empty()) {
        // The bar fills the room between the mode label and the percent, at most 240 wide.
        const int gap = typography::ScaleForDpi(dpi, 8);
        // The file text was cleared above, so no file name stands in this space.
        const int left = fields.modeLabel.empty() ? gap : fields.modeLabel.right + gap;
        const int right =
            std::min(fields.position.left - gap, left + typography::ScaleForDpi(dpi, 240));
        const int c = f + out.metrics.footerHeight / 2;
        const int half = std::max(typography::ScaleForDpi(dpi, 3), 2);
        // Too little room, or a right end left of the left one, drops the bar; the percent text
        // still shows.
        if (right - left >= typography::ScaleForDpi(dpi, 40)) {
            const Rect bar{left, c - half, right, c + half};
            p.fill(bar, Role::Rule);
            const int done = std::clamp(*doc->loadPercent, 0, 100);
            // A bar 240 wide at 25 percent is filled for 60 pixels. At 0 the rectangle is empty
            // and Painter drops it.
            p.fill({bar.left, bar.top, bar.left + (bar.right - bar.left) * done / 100, bar.bottom},
                   Role::Accent);
        }
    }
    if (!fields.position.empty()) {
        p.text(texts.position, {fields.position.left, f, fields.position.right, h},
               Role::SecondaryText, Font::Footer, Align::Right);
    }
    if (!fields.encoding.empty()) {
        p.text(texts.encoding, fields.encoding, Role::SecondaryText, Font::Footer, Align::Centered);
    }
    if (!fields.newline.empty()) {
        p.fill(fields.newline, Role::ControlFill);
        p.text(texts.newline, fields.newline, Role::PrimaryText, Font::Footer, Align::Centered);
    }
    if (!fields.language.empty()) {
        const Rect& lang = fields.language;
        const int pad = typography::ScaleForDpi(dpi, 6);
        p.fill(lang, Role::ControlFill);
        int textLeft = lang.left + pad;
        if (texts.languageIcon) {
            // Added directly because Painter has no call for icons. Centred in the whole footer,
            // not in the field.
            out.ops.push_back(
                IconOp{doc->language, textLeft, f + (out.metrics.footerHeight - kIconSize) / 2});
            textLeft += kIconSize + pad;
        }
        p.text(texts.language, {textLeft, lang.top, lang.right - pad, lang.bottom},
               Role::PrimaryText, Font::Footer, Align::LeftEllipsis);
    }

    // Zoom buttons that did not fit have empty rectangles, which fill skips. Their signs need the
    // tests below, because text does not look at the rectangle.
    p.fill(fields.zoomOut, Role::ControlFill);
    p.fill(fields.zoomLabel, Role::ControlFill);
    p.fill(fields.zoomIn, Role::ControlFill);
    if (!fields.zoomOut.empty()) {
        p.text("−", fields.zoomOut, Role::PrimaryText, Font::Footer, Align::Centered);
    }
    p.text(texts.zoom, fields.zoomLabel, Role::PrimaryText, Font::Footer, Align::Centered);
    if (!fields.zoomIn.empty()) {
        p.text("+", fields.zoomIn, Role::PrimaryText, Font::Footer, Align::Centered);
    }
    return out;
}

}  // namespace tamsor::chrome
