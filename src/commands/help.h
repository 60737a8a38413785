// The texts of the help tab and of the about box.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tamsor::commands {

/// Title of the help tab; its language is "Markdown".
inline constexpr std::string_view kHelpTitle = "HELP.md";
inline constexpr std::string_view kHelpLanguage = "Markdown";

/// The first line of the help text (without its line break).
inline constexpr std::string_view kHelpHeading = "Tamsor Editor — Portable Edition";

/// The seventeen lines of keys and features, in order.
extern const std::array<std::string_view, 26> kHelpLines;

/// The closing line of the help text.
inline constexpr std::string_view kHelpClosing =
    "設定はEXEと同じフォルダの tamsor-editor.ini に保存。";

/// The whole help text: the heading, a blank line, the seventeen lines, a blank line and the
/// closing line, each ended by "\n".
const std::string& HelpText();

/// The about box (dialog template 101 in the resources holds the same texts).
inline constexpr std::string_view kAboutCaption = "Tamsor Editor のバージョン情報";
inline constexpr std::string_view kAboutProduct = "Tamsor Editor";
inline constexpr std::string_view kAboutVersion = "バージョン 0.5.1";
inline constexpr std::string_view kAboutPlatform = "Windows x64";
/// Shown (caption "Tamsor Editor", MB_ICONERROR) when the dialog cannot be created.
inline constexpr std::string_view kAboutFailed = "バージョン情報を開けませんでした。";
/// The product-name font of the about box: "Yu Gothic UI", 14 points, weight 600, no zoom.
inline constexpr std::string_view kAboutFontFace = "Yu Gothic UI";
inline constexpr int kAboutFontPoints = 14;
inline constexpr int kAboutFontWeight = 600;

}  // namespace tamsor::commands
