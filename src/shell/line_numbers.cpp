// Logical line numbers: from the control's own line messages when it does not wrap (rows are
// lines then), else from the line starts of its text, kept per control until its text changes.
#include "shell/line_numbers.h"

#include <richedit.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "shell/app_state.h"
#include "shell/richedit.h"

namespace tamsor::shell {
namespace {

struct Counted {
    std::uint64_t revision = 0;
    std::uint64_t replacement = 0;
    long length = -1;
    view::LogicalLines lines;
};

std::unordered_map<HWND, Counted>& counted() {
    static std::unordered_map<HWND, Counted> map;
    return map;
}

}  // namespace

bool wrapsLines(HWND control) {
    if (!control) return false;
    for (const auto& t : theApp.tabs) {
        if (t->visual == control) return true;
        if (t->edit == control) return theApp.settings.wrap;
    }
    return false;
}

const view::LogicalLines& logicalLines(HWND control) {
    auto& map = counted();
    // Controls that are gone take their counts with them.
    std::erase_if(map, [](const auto& entry) { return !IsWindow(entry.first); });
    Counted& c = map[control];
    const auto revision = textRevision(control);
    const auto replacement = textReplacement(control);
    const long length = textLength(control);
    if (c.length != length || c.revision != revision || c.replacement != replacement) {
        const std::wstring text = selectedString(control, 0, length);
        c.lines.assign(
            std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
        c.revision = revision;
        c.replacement = replacement;
        c.length = length;
    }
    return c.lines;
}

LinePlace logicalLineOf(HWND control, long pos) {
    if (!control) return {};
    if (wrapsLines(control)) {
        const auto& lines = logicalLines(control);
        const int line = lines.lineOf(pos);
        return {line, lines.startOf(line)};
    }
    const auto line = static_cast<int>(SendMessageW(control, EM_EXLINEFROMCHAR, 0, pos));
    const auto start = static_cast<long>(SendMessageW(control, EM_LINEINDEX, line, 0));
    return {line, start};
}

int logicalLineCount(HWND control) {
    if (!control) return 1;
    if (wrapsLines(control)) return logicalLines(control).count();
    return static_cast<int>(SendMessageW(control, EM_GETLINECOUNT, 0, 0));
}

}  // namespace tamsor::shell
