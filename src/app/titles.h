// The texts the shell shows about tabs and files: window title, tab items, questions, failures.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamsor::app {

inline constexpr std::string_view kAppName = "Tamsor Editor";
inline constexpr std::string_view kTitleSuffix = " — Tamsor Editor";

/// The main window's title: the path (or the title when there is no path), " •" when dirty,
/// then " — Tamsor Editor".
std::string WindowTitle(std::string_view path, std::string_view title, bool dirty);

/// A tab item's text: the title, then " *" when dirty.
std::string TabItemText(std::string_view title, bool dirty);

/// "Untitled-N" with N the number of open tabs plus one (numbers may repeat after closes).
std::string UntitledTitle(std::size_t openTabs);

/// The name Save As proposes: the title, with the extension appended when the title's last
/// path element holds no ".".
std::string SaveAsProposal(std::string_view title, std::string_view extension);

/// The question asked when one dirty tab closes.
std::string CloseTabQuestion(std::string_view title);
/// The question asked for each dirty tab when the window closes.
std::string CloseWindowQuestion(std::string_view title);
/// The question asked before a tab with unsaved edits is read again in another encoding.
std::string ReopenQuestion(std::string_view title, std::string_view encoding);
/// "開けません: " followed by the error text.
std::string OpenFailure(std::string_view error);
/// "保存に失敗しました: " followed by the error text.
std::string SaveFailure(std::string_view error);
/// Why Save As refuses a file that another tab holds (shown behind SaveFailure's lead text).
std::string HeldByAnotherTab(std::string_view path);
/// The file dialog's failure with its extended error code as four upper-case hex digits.
std::string FileDialogFailure(unsigned code);

}  // namespace tamsor::app
