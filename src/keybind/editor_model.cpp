// The key binding editor's list, recording, apply flow and layout, without a window.
#include "keybind/editor_model.h"

#include <algorithm>
#include <utility>

namespace tamsor::keybind::editor {

// Backs the key binding editor without touching a window: it turns table rows into list texts,
// collects strokes and works out where the controls go. An edit is a text, typed or joined by
// `Recorder::text`, and `Apply` turns it into a saved `Map` or the reason why not. Only `Recorder`
// keeps state; the free functions work from their arguments.
std::string SavedStatus(std::string_view label) {
    std::string s = "「";
    s += label;
    s += "」のキー割り当てを保存しました。";
    return s;
}

int InitialScope(std::string_view keyMode, std::string_view vimMode) {
    if (keyMode == "Emacs") return 3;
    if (vimMode == "insert") return 1;
    if (vimMode.starts_with("visual")) return 2;
    return 0;
}

// The pointers stay valid while the table lives. Maps made by `With` share it, so rows survive a
// switch to the map that `Apply` returns.
std::vector<const Command*> RowsOf(const Map& map, std::string_view scope) {
    std::vector<const Command*> rows;
    if (!map.commands()) return rows;
    for (const Command& c : *map.commands()) {
        if (c.Scope == scope) rows.push_back(&c);
    }
    return rows;
}

std::string ShownKeys(const Map& map, const Command& row) {
    std::string keys = map.Active(row);
    return keys.empty() ? std::string(kNoKey) : keys;
}

std::string ListEntry(const Map& map, const Command& row) {
    return row.Label + "\t" + ShownKeys(map, row);
}

std::string DetailLine(const Command& row) {
    return row.Label + "    ·    既定  " + row.Default;
}

bool Recorder::key(std::string_view stroke, bool repeat) {
    if (!recording_ || repeat || stroke.empty()) return false;
    strokes_.emplace_back(stroke);
    if (static_cast<int>(strokes_.size()) >= kMaxStrokes) {
        recording_ = false;
        full_ = true;
    }
    return true;
}

bool Recorder::swallows(std::string_view stroke) const {
    if (recording_) return true;
    if (!full_) return false;
    // Asked after `key` for the press that filled the recording, this line already decides, since
    // `recording_` is off: Enter as the fourth stroke is not held back.
    return stroke != "Tab" && stroke != "Shift+Tab" && stroke != "Enter" && stroke != "Esc";
}

std::string Recorder::text() const {
    std::string s;
    for (const std::string& stroke : strokes_) {
        if (!s.empty()) s += ' ';
        s += stroke;
    }
    return s;
}

ApplyResult Apply(const Map& current, const Command& row, std::string_view written, bool loadFailed,
                  const Confirm& confirm, const std::string& path, const FileWriter& writer) {
    Result<Map> next = current.With(row, written);
    if (!next) return Refused{next.error().message()};
    // Asked only after the keys were checked, so no question comes up for a sequence that is
    // refused anyway. An empty `confirm` counts as a no.
    if (loadFailed && !(confirm && confirm())) return Declined{};
    if (Status saved = next.value().Save(path, writer); !saved) {
        return SaveFailed{std::string(kSaveFailed) + "\n" + saved.error().message()};
    }
    return Saved{std::move(next).value(), SavedStatus(row.Label)};
}

int Scale(int dpi, int x) {
    // Adding 48, half of 96, rounds to the nearest pixel: 15 at 144 dpi gives 2208 / 96 = 23, not
    // 22.
    return (dpi * x + 48) / 96;
}

Layout LayoutFor(int width, int height, int dpi) {
    auto s = [dpi](int x) { return Scale(dpi, x); };
    const int m = s(20);
    const int c = width - 2 * m;
    const int d = s(6);
    const int e = (c - 3 * d) / 4;
    // The lower rows are stacked from the bottom edge and the list takes what is left: at 96 dpi a
    // height of 550 gives 510, 468, 426, 398 and a list of 323.
    const int statusY = height - s(15) - s(25);
    const int buttonsY = statusY - s(42);
    const int keyY = buttonsY - s(42);
    const int detailY = keyY - s(28);
    const int listH = std::max(detailY - s(13) - s(62), s(30));

    Layout l;
    for (int i = 0; i < 4; ++i) l.scopes[i] = {m + (d + e) * i, s(14), e, s(34)};
    l.list = {m, s(62), c, listH};
    l.detail = {m, detailY, c, s(26)};
    l.key = {m, keyY, c - s(120), s(31)};
    l.record = {width - m - s(110), keyY, s(110), s(31)};
    l.unbind = {m, buttonsY, s(65), s(32)};
    l.defaults = {m + s(71), buttonsY, s(104), s(32)};
    l.apply = {width - m - s(82), buttonsY, s(82), s(32)};
    l.status = {m, statusY, c, s(25)};
    return l;
}

Size InitialSize(int dpi) {
    return {Scale(dpi, 600), Scale(dpi, 550)};
}

Size MinimumSize(int dpi) {
    return {Scale(dpi, 422), Scale(dpi, 395)};
}

}  // namespace tamsor::keybind::editor
