// What each command id asks for.
#include "commands/command_ids.h"

#include "typography/typography.h"

namespace tamsor::commands {

// Turns a numeric command id into an action with an integer argument, and answers which command
// the view toggle stands for in a language and which actions depend on an active tab. Ids with a
// fixed meaning are matched one by one; the rest are tested against number ranges, where the
// distance from the range's base becomes the argument. An id that fits neither gives Action::None
// with value 0. Nothing here keeps state, and the id that the view toggle yields can be decoded in
// turn.
Decoded DecodeCommand(CommandId id) {
    switch (id) {
        case kCmdNew:
            return {Action::NewTab};
        case kCmdOpen:
            return {Action::Open};
        case kCmdSave:
            return {Action::Save};
        case kCmdSaveAs:
            return {Action::SaveAs};
        case kCmdCloseTab:
            return {Action::CloseTab};
        case kCmdExit:
            return {Action::Exit};
        case kCmdUndo:
            return {Action::Undo};
        case kCmdRedo:
            return {Action::Redo};
        case kCmdCut:
            return {Action::Cut};
        case kCmdCopy:
            return {Action::Copy};
        case kCmdPaste:
            return {Action::Paste};
        case kCmdSelectAll:
            return {Action::SelectAll};
        case kCmdFind:
            return {Action::ShowFind};
        case kCmdReplace:
            return {Action::ShowReplace};
        // The menu entry and the find bar's button keep separate ids, as the button's id is also
        // its control id, but both run the same search.
        case kCmdFindNext:
        case kCmdFindNextButton:
            return {Action::FindNext};
        case kCmdReplaceOne:
            return {Action::ReplaceOne};
        case kCmdReplaceAll:
            return {Action::ReplaceAll};
        case kCmdFindClose:
            return {Action::HideFind};
        case kCmdFindMatchCase:
            return {Action::FindOption, 0};
        case kCmdFindWholeWord:
            return {Action::FindOption, 1};
        case kCmdFindRegex:
            return {Action::FindOption, 2};
        case kCmdGoToLine:
            return {Action::GoToLine};
        case kCmdGoToLineJump:
            return {Action::GoToLineJump};
        case kCmdFindInFiles:
            return {Action::FindInFiles};
        case kCmdToggleTable:
            return {Action::ToggleTable};
        case kCmdFormat:
            return {Action::Format};
        case kCmdToggleVisual:
            return {Action::ToggleVisual};
        case kCmdViewToggle:
            return {Action::ViewToggle};
        case kCmdFindPrevious:
            return {Action::FindPrevious};
        case kCmdNextTab:
            return {Action::NextTab};
        case kCmdPreviousTab:
            return {Action::PreviousTab};
        case kCmdCellNext:
            return {Action::CellNext};
        case kCmdCellCommit:
            return {Action::CellCommit};
        case kCmdCellCancel:
            return {Action::CellCancel};
        case kCmdFormatApply:
            return {Action::FormatApply};
        case kCmdFormatClose:
            return {Action::FormatClose};
        case kCmdAIRun:
            return {Action::AIRun};
        case kCmdToggleWrap:
            return {Action::ToggleWrap};
        case kCmdToggleTheme:
            return {Action::ToggleTheme};
        case kCmdToggleKeys:
            return {Action::ToggleKeys};
        case kCmdAIPanel:
            return {Action::ShowAIPanel};
        case kCmdFontMenu:
            return {Action::FontMenu};
        case kCmdHelp:
            return {Action::Help};
        case kCmdZoomIn:
            return {Action::ZoomBy, typography::kZoomStep};
        case kCmdZoomOut:
            // Both zoom steps share one action; only the sign of the value tells out from in.
            return {Action::ZoomBy, -typography::kZoomStep};
        case kCmdZoomReset:
            // Reset is an absolute zoom, so it shares ZoomTo with the pop-up range below instead
            // of stepping.
            return {Action::ZoomTo, typography::kDefaultZoom};
        case kCmdKeyBindings:
            return {Action::KeyBindings};
        case kCmdAbout:
            return {Action::About};
        case kCmdReopenClosedTab:
            return {Action::ReopenClosedTab};
        case kCmdToggleRestoreSession:
            return {Action::ToggleRestoreSession};
        case kCmdQualityGrayscale:
            return {Action::FontQuality, typography::kQualityAntialiased};
        case kCmdQualityClearType:
            return {Action::FontQuality, typography::kQualityClearType};
        case kCmdQualityPixel:
            return {Action::FontQuality, typography::kQualityNonAntialiased};
        // Not yet an unknown id: ids built as base + value, such as 612, have no case and go on to
        // the range tests.
        default:
            break;
    }
    const int n = id;
    if (n >= kCmdLanguageFirst && n <= kCmdLanguageLast)
        return {Action::Language, n - kCmdLanguageFirst};
    // Accepts 609 to 616. The value is measured from the base, not from the first accepted id, so
    // it is the point size itself: 612 gives 12.
    if (n >= kCmdTabFontSizeBase + 9 && n <= kCmdTabFontSizeBase + 16)
        return {Action::TabFontSize, n - kCmdTabFontSizeBase};
    if (n >= kCmdFooterFontSizeBase + 9 && n <= kCmdFooterFontSizeBase + 16)
        return {Action::FooterFontSize, n - kCmdFooterFontSizeBase};
    // The base of 650 lies below the quality ids (675 to 677) and the find-bar ids (from 707), so
    // the lower bound must include the minimum height. Without it an unassigned id such as 680
    // would decode as a height of 30 percent.
    if (n >= kCmdLineHeightBase + typography::kMinLineHeight &&
        n <= kCmdLineHeightBase + typography::kMaxLineHeight)
        return {Action::LineHeight, n - kCmdLineHeightBase};
    if (n >= kCmdZoomBase + typography::kMinZoom && n <= kCmdZoomBase + typography::kMaxZoom)
        return {Action::ZoomTo, n - kCmdZoomBase};
    if (n >= kCmdNewlineCRLF && n <= kCmdNewlineCR) return {Action::Newline, n - kCmdNewlineCRLF};
    // This block and the next are parallel: 1412 and 1422 both give encoding index 2 and differ
    // only in the action.
    if (n >= kCmdReopenAsFirst && n <= kCmdReopenAsLast) {
        return {Action::ReopenAs, n - kCmdReopenAsFirst};
    }
    if (n >= kCmdConvertToFirst && n <= kCmdConvertToLast) {
        return {Action::ConvertTo, n - kCmdConvertToFirst};
    }
    if (n >= kCmdFontFirst && n <= kCmdFontLast) return {Action::FontFace, n - kCmdFontFirst};
    if (n >= kCmdRecentFirst && n <= kCmdRecentLast)
        return {Action::RecentFile, n - kCmdRecentFirst};
    // Also the result for kCmdNone and for ids such as kCmdEmacsSearch and kCmdVimEdit, which have
    // no case above.
    return {};
}

// Names are compared exactly, including case, so "csv" would get the format command, as would an
// empty name.
CommandId ViewToggleCommand(std::string_view language) {
    if (language == "CSV" || language == "TSV") return kCmdToggleTable;
    if (language == "Markdown") return kCmdToggleVisual;
    return kCmdFormat;
}

bool NeedsTab(Action a) {
    switch (a) {
        case Action::Undo:
        case Action::Redo:
        case Action::Cut:
        case Action::Copy:
        case Action::Paste:
        case Action::SelectAll:
        case Action::Language:
        case Action::Newline:
        case Action::ReopenAs:
        case Action::ConvertTo:
        case Action::ViewToggle:
            return true;
        // An action missing from the list gets false, and the default keeps the compiler from
        // pointing it out, so a new action that needs a tab must be added above by hand.
        default:
            return false;
    }
}

}  // namespace tamsor::commands
