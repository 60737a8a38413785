// The key binding editor without its window: the scopes it lists, the rows and texts of its
// list, the recording of strokes, the apply flow with its questions, and the layout arithmetic.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"
#include "keybind/map.h"
#include "keybind/notation.h"

namespace tamsor::keybind::editor {

/// One scope the editor lists; its index is the index of its button.
struct ScopeEntry {
    std::string_view scope;
    std::string_view button;
};

inline constexpr std::array<ScopeEntry, 4> kScopes{{
    {"normal", "Vim · Normal"},
    {"insert", "Vim · Insert"},
    {"visual", "Vim · Visual"},
    {"emacs", "Emacs"},
}};

/// What a row without a key shows.
inline constexpr std::string_view kNoKey = "—";

inline constexpr std::string_view kWindowTitle = "キー割り当て — Tamsor Editor";
inline constexpr std::string_view kCaption = "キー割り当て";
inline constexpr std::string_view kListText = "コマンドとキー";
inline constexpr std::string_view kRecordIdle = "キーを記録";
inline constexpr std::string_view kRecordActive = "記録を終了";
inline constexpr std::string_view kApplyText = "適用";
inline constexpr std::string_view kUnbindText = "解除";
inline constexpr std::string_view kDefaultText = "既定に戻す";
inline constexpr std::string_view kStatusSelected =
    "キーを入力するか「キーを記録」で割り当てを変更できます。";
inline constexpr std::string_view kStatusRecording =
    "キーを押してください（最大4回）。「適用」で保存します。";
/// The status once the fourth stroke ended the recording.
inline constexpr std::string_view kStatusRecordedFour =
    "4回のキーを記録しました（これ以上は記録しません）。「適用」で保存します。";
inline constexpr std::string_view kNoMap = "キー割り当てを読み込めませんでした。";
/// The footer's note at a start whose key-binding file was refused (the file is kept).
inline constexpr std::string_view kStartRefused =
    "キー割り当てファイルを読み込めないため既定の割り当てで起動しました";
inline constexpr std::string_view kCannotCreate = "設定画面を開けませんでした。";
inline constexpr std::string_view kBrokenFileShown =
    "保存済みのキー割り当てを読み込めなかったため、既定の割り当てを表示しています。";
inline constexpr std::string_view kReplaceBrokenFile =
    "読み込めなかった設定ファイルを、現在の割り当てで置き換えますか？";
inline constexpr std::string_view kSaveFailed = "設定を保存できませんでした。";

/// The status line after a change was saved: "「label」のキー割り当てを保存しました。"
std::string SavedStatus(std::string_view label);

/// The scope the editor opens on: "emacs" in the Emacs keyboard mode, else by the active tab's
/// Vim mode ("insert", any visual mode, else "normal"; also in the Windows mode). Gives an
/// index into kScopes.
int InitialScope(std::string_view keyMode, std::string_view vimMode);

/// The rows of the command table in a scope, in table order (pointers into the map's table).
std::vector<const Command*> RowsOf(const Map& map, std::string_view scope);

/// The row's active sequence as the list shows it: the sequence, or "—" without a key.
std::string ShownKeys(const Map& map, const Command& row);

/// One list entry: the label, a tab, then the shown keys.
std::string ListEntry(const Map& map, const Command& row);

/// The detail line: the label, "    ·    既定  ", then the default as written in the table.
std::string DetailLine(const Command& row);

/// The strokes of one recording. Each key-down of the recording is offered with its canonical
/// name (empty for a press that has no name) and whether it is an automatic repeat.
class Recorder {
public:
    void start() {
        recording_ = true;
        full_ = false;
        strokes_.clear();
    }
    /// Recording off and the strokes forgotten (selecting a row, applying, closing).
    void stop() {
        recording_ = false;
        full_ = false;
        strokes_.clear();
    }
    bool recording() const { return recording_; }
    /// The recording ended by itself at four strokes: the key field shows them, and keys
    /// pressed into it are held back until the user leaves the field or clicks into it.
    bool full() const { return full_; }
    /// The key field is left or clicked: what is typed into it from now on is text.
    void release() { full_ = false; }

    /// Records a key-down; true when it changed the recorded sequence. A repeat of a held key
    /// and a press without a name are ignored. The fourth stroke ends the recording.
    bool key(std::string_view stroke, bool repeat);
    /// Whether a key-down in the key field is kept from the field: every key while recording;
    /// after the fourth stroke every key but those that move on (Tab, Shift+Tab, Enter to
    /// apply, Esc to close).
    bool swallows(std::string_view stroke) const;

    /// The recorded strokes joined by single blanks.
    std::string text() const;
    const std::vector<std::string>& strokes() const { return strokes_; }

private:
    bool recording_ = false;
    bool full_ = false;
    std::vector<std::string> strokes_;
};

/// What applying a sequence to a row came to.
struct Refused {
    std::string message;  ///< the notation or conflict error, shown as a warning
};
struct Declined {};  ///< the user did not agree to replace the unreadable file
struct SaveFailed {
    std::string message;  ///< "設定を保存できませんでした。", a line feed and the error
};
struct Saved {
    Map map;             ///< the map now in force
    std::string status;  ///< the status line
};
using ApplyResult = std::variant<Refused, Declined, SaveFailed, Saved>;

/// Asks the user to replace the binding file that failed to load; true for OK.
using Confirm = std::function<bool()>;

/// Applies `written` to `row`: builds the new map (refused: nothing changes); when the binding
/// file failed to load, asks first (declined: nothing changes, the file is not touched); saves
/// the new map to `path` through `writer` (failed: nothing changes). Only a saved map is meant
/// to replace the current one.
ApplyResult Apply(const Map& current, const Command& row, std::string_view written, bool loadFailed,
                  const Confirm& confirm, const std::string& path, const FileWriter& writer);

/// A rectangle of the editor's client area.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

/// The places of the editor's controls in a client area.
struct Layout {
    std::array<Box, 4> scopes;
    Box list, detail, key, record, unbind, defaults, apply, status;
};

/// A length of the 96-dpi design at `dpi`: (dpi * x + 48) / 96.
int Scale(int dpi, int x);

/// The controls' places for a client area of `width` by `height` at `dpi`.
Layout LayoutFor(int width, int height, int dpi);

/// The window's size when it opens, and the smallest size the user can drag it to.
struct Size {
    int width = 0, height = 0;
};
Size InitialSize(int dpi);
Size MinimumSize(int dpi);

}  // namespace tamsor::keybind::editor
