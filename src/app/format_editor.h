// What the format window decides without a window: its titles, the place of its controls, the
// zoom ratio of its editor, which JSONL record a move goes to, and what applying an edit gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tamsor::app {

/// The languages the format window edits; any other gets no window.
bool IsFormattedLanguage(std::string_view language);

/// "Tamsor Editor · " + language + "整形編集".
std::string FormatWindowTitle(std::string_view language);
/// "Tamsor Editor · JSONL レコード N" with the zero-based record index plus one.
std::string JSONLRecordTitle(long long index);

/// The message boxes' texts: a lead text before the error text.
inline constexpr std::string_view kCannotFormat = "整形できません: ";
inline constexpr std::string_view kFormattedHasError = "整形された内容にエラーがあります: ";
inline constexpr std::string_view kCannotApplyCaption = "反映できません";
inline constexpr std::string_view kRecordChangedQuestion =
    "現在のレコードに変更があります。反映して移動しますか？";
inline constexpr std::string_view kJSONLCaption = "JSONL";
/// Said when the window's tab now shows its document otherwise (another language, the table or
/// the visual view): the text would go where the tab no longer reads it.
inline constexpr std::string_view kTabChanged =
    "このウィンドウのタブは言語または表示が変わりました。内容は反映できません。";
/// Said when the window's tab was closed and an apply or a move is asked for.
inline constexpr std::string_view kTabClosed =
    "このウィンドウのタブは閉じられています。内容は反映できません。";

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};
/// The controls of the format window in a client area of width × height pixels.
struct FormatWindowLayout {
    Box editor, apply, close, previous, next;
};
FormatWindowLayout LayOutFormatWindow(int width, int height);

/// EM_SETZOOM's numerator and denominator for a zoom in percent: zoom / 100 in lowest terms.
struct ZoomRatio {
    int numerator = 1, denominator = 1;
};
ZoomRatio ZoomFraction(int zoom);

/// The formatted text of a document for the window: "JSON" and "XML" the whole text, "JSONL"
/// the record at `line` (clamped into the lines; the index used comes back).
struct Formatted {
    Result<std::string> Text;
    long long Record = 0;
};
Formatted FormatForWindow(std::string_view language, std::string_view text, long long line);

/// The document text that applying `edited` gives: JSON and XML are checked and applied as the
/// user left them; a JSONL record is checked and written back as one compact line of `source`.
Result<std::string> ApplyFormattedText(std::string_view language, std::string_view source,
                                       long long record, std::string_view edited);

/// The first record from `record` + direction on, stepping by direction, that is not blank
/// (lines split at LF after CR LF became LF); none when the lines run out first.
std::optional<long long> NextRecord(std::string_view text, long long record, int direction);

}  // namespace tamsor::app
