// The format window's decisions.
#include "app/format_editor.h"

#include <numeric>
#include <vector>

#include "app/titles.h"
#include "structured/json.h"
#include "structured/markdown.h"
#include "structured/xml.h"
#include "text/unicode.h"
#include "text/utf.h"

namespace tamsor::app {
namespace {

constexpr std::string_view kTwoSpaces = "  ";

// Controls of the window's bottom strip, in pixels.
constexpr int kStripHeight = 47;
constexpr int kButtonTop = 37;  // above the bottom edge
constexpr int kButtonHeight = 28;
// Measured from the right edge to the button's left side: apply ends 281 - 170 = 111 pixels from
// that edge, 8 short of the close button, which itself ends 7 from it.
constexpr int kApplyFromRight = 281;
constexpr int kApplyWidth = 170;
constexpr int kCloseFromRight = 103;
constexpr int kCloseWidth = 96;
constexpr int kPreviousLeft = 10;
constexpr int kNextLeft = 139;
constexpr int kRecordButtonWidth = 120;

}  // namespace

bool IsFormattedLanguage(std::string_view language) {
    return language == "JSON" || language == "XML" || language == "JSONL";
}

std::string FormatWindowTitle(std::string_view language) {
    return std::string(kAppName) + " · " + std::string(language) + "整形編集";
}

std::string JSONLRecordTitle(long long index) {
    return std::string(kAppName) + " · JSONL レコード " + std::to_string(index + 1);
}

FormatWindowLayout LayOutFormatWindow(int width, int height) {
    // For a height of 600 the editor ends at 553 and the buttons span 563 to 591.
    const int top = height - kButtonTop;
    return {.editor = {0, 0, width, height - kStripHeight},
            .apply = {width - kApplyFromRight, top, kApplyWidth, kButtonHeight},
            .close = {width - kCloseFromRight, top, kCloseWidth, kButtonHeight},
            .previous = {kPreviousLeft, top, kRecordButtonWidth, kButtonHeight},
            .next = {kNextLeft, top, kRecordButtonWidth, kButtonHeight}};
}

ZoomRatio ZoomFraction(int zoom) {
    constexpr int kPercent = 100;
    // A zoom of zero or less falls back to the default ratio 1/1, so no zero numerator is
    // returned.
    if (zoom <= 0) return {};
    // 150 percent has the divisor 50 and gives 3/2; 100 gives 1/1.
    const int g = std::gcd(zoom, kPercent);
    return {zoom / g, kPercent / g};
}

Formatted FormatForWindow(std::string_view language, std::string_view text, long long line) {
    // XML and JSON are formatted as a whole, so `line` is ignored and the record is 0.
    if (language == "XML") return {structured::FormatXML(text), 0};
    if (language == "JSON") return {structured::FormatJSON(text, kTwoSpaces), 0};
    if (language == "JSONL") {
        structured::JSONLRecord r = structured::FormatJSONLRecord(text, line);
        // The index used can differ from `line`. It is the one to pass on as `record` to
        // ApplyFormattedText and NextRecord, or they would work from another line.
        return {std::move(r.Text), r.Index};
    }
    return {Error("not a formatted language"), 0};
}

Result<std::string> ApplyFormattedText(std::string_view language, std::string_view source,
                                       long long record, std::string_view edited) {
    if (language == "XML" || language == "JSON") {
        // Formatting serves only as a check here: its output is dropped and the edited text goes
        // back unchanged, with the user's own spacing.
        const Result<std::string> checked = language == "XML"
                                                ? structured::FormatXML(edited)
                                                : structured::FormatJSON(edited, kTwoSpaces);
        if (!checked) return checked.error();
        return std::string(edited);
    }
    // Only this branch needs `source` and `record`, because the edit covers one line of the
    // document and the rest has to be kept.
    if (language == "JSONL") return structured::ReplaceJSONLRecord(source, record, edited);
    return Error("not a formatted language");
}

std::optional<long long> NextRecord(std::string_view text, long long record, int direction) {
    // A step of 0 would never leave a blank record, and the loop below would not end.
    if (direction == 0) return std::nullopt;
    const std::vector<std::string_view> lines = structured::SplitLines(text);
    const auto count = static_cast<long long>(lines.size());
    // The current record is not considered itself. With the lines "a", "" and "b", moving by 1
    // from record 0 gives 2. The signed index lets a backward move reach -1 and stop.
    for (long long i = record + direction; i >= 0 && i < count; i += direction) {
        if (!structured::IsBlankLine(lines[static_cast<std::size_t>(i)])) return i;
    }
    return std::nullopt;
}

}  // namespace tamsor::app
