// Texts about tabs and files.
#include "app/titles.h"

#include <cstdio>

namespace tamsor::app {

std::string WindowTitle(std::string_view path, std::string_view title, bool dirty) {
    std::string s(path.empty() ? title : path);
    if (dirty) s += " •";
    s += kTitleSuffix;
    return s;
}

std::string TabItemText(std::string_view title, bool dirty) {
    std::string s(title);
    if (dirty) s += " *";
    return s;
}

std::string UntitledTitle(std::size_t openTabs) {
    // With two tabs open the next one is "Untitled-3".
    return "Untitled-" + std::to_string(openTabs + 1);
}

std::string SaveAsProposal(std::string_view title, std::string_view extension) {
    // Both separators count and the later one wins, so a dot in a folder name is not taken for an
    // extension: "v1.2/notes" with ".txt" becomes "v1.2/notes.txt".
    const auto cut = title.find_last_of("/\\");
    const std::string_view last = cut == std::string_view::npos ? title : title.substr(cut + 1);
    std::string s(title);
    // The extension must bring its own dot. A leading dot counts too, so ".profile" stays as it
    // is.
    if (last.find('.') == std::string_view::npos) s += extension;
    return s;
}

std::string CloseTabQuestion(std::string_view title) {
    return "変更を保存しますか？\n" + std::string(title);
}

std::string ReopenQuestion(std::string_view title, std::string_view encoding) {
    return "「" + std::string(title) + "」には保存していない変更があります。\n" +
           std::string(encoding) + " で開き直しますか？（編集中の内容は失われます）";
}

std::string CloseWindowQuestion(std::string_view title) {
    return "未保存の変更があります: " + std::string(title) + "\n保存しますか？";
}

std::string OpenFailure(std::string_view error) {
    return "開けません: " + std::string(error);
}

std::string SaveFailure(std::string_view error) {
    return "保存に失敗しました: " + std::string(error);
}

std::string HeldByAnotherTab(std::string_view path) {
    return "このファイルは別のタブで開かれています: " + std::string(path);
}

std::string FileDialogFailure(unsigned code) {
    char hex[16];
    // A 32-bit code needs at most eight digits and the terminator, so 16 bytes hold it; %04X only
    // sets the least width, so 0x12345 keeps five digits.
    std::snprintf(hex, sizeof hex, "%04X", code);
    return "ファイル選択を開けませんでした（0x" + std::string(hex) + "）";
}

}  // namespace tamsor::app
