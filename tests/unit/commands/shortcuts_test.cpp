#include "commands/shortcuts.h"

#include <gtest/gtest.h>

#include <string>

namespace tamsor::commands {
namespace {

constexpr auto kWindows = settings::KeyMode::Windows;
constexpr auto kVim = settings::KeyMode::Vim;
constexpr auto kEmacs = settings::KeyMode::Emacs;

struct Case {
    int vk;
    bool ctrl, shift, alt;
    settings::KeyMode mode;
    CommandId expected;
};

std::string Describe(const Case& c) {
    return std::string(c.ctrl ? "Ctrl+" : "") + (c.alt ? "Alt+" : "") + (c.shift ? "Shift+" : "") +
           "vk" + std::to_string(c.vk) + " in " + std::string(settings::KeyModeName(c.mode));
}

TEST(ProgramShortcut, FollowsTheTableInOrder) {
    const Case cases[] = {
        // Function keys, with any modifiers where the table says so.
        {0x70, false, false, false, kEmacs, kCmdHelp},
        {0x70, true, true, true, kVim, kCmdHelp},
        {0x75, false, true, false, kWindows, kCmdViewToggle},
        {0x75, true, false, false, kWindows, kCmdNone},
        {0x75, false, false, true, kWindows, kCmdNone},
        {0x72, false, false, false, kEmacs, kCmdFindNext},
        {0x72, true, true, false, kWindows, kCmdFindPrevious},
        // Ctrl+Alt rows.
        {'K', true, false, true, kWindows, kCmdToggleKeys},
        {'K', true, false, false, kWindows, kCmdNone},
        {'A', true, true, true, kEmacs, kCmdAIPanel},
        {'M', true, false, true, kVim, kCmdToggleVisual},
        // Tabs.
        {0x09, true, false, false, kEmacs, kCmdNextTab},
        {0x09, true, true, false, kWindows, kCmdPreviousTab},
        {0x09, false, false, false, kWindows, kCmdNone},
        // Rows that do not apply in Emacs mode fall through to "passed on".
        {'N', true, false, false, kWindows, kCmdNew},
        {'N', true, false, false, kVim, kCmdNew},
        {'N', true, false, false, kEmacs, kCmdNone},
        {'S', true, false, false, kWindows, kCmdSave},
        {'S', true, true, false, kVim, kCmdSaveAs},
        {'S', true, false, false, kEmacs, kCmdNone},
        {'W', true, false, false, kEmacs, kCmdNone},
        // Reopening a closed tab has a key in the Windows mode only (the others bind a row).
        {'T', true, true, false, kWindows, kCmdReopenClosedTab},
        {'T', true, true, true, kWindows, kCmdReopenClosedTab},
        {'T', true, false, false, kWindows, kCmdNone},
        {'T', true, true, false, kVim, kCmdNone},
        {'T', true, true, false, kEmacs, kCmdNone},
        {'F', true, false, false, kWindows, kCmdFind},
        {'F', true, false, false, kEmacs, kCmdNone},
        // Find in files: Ctrl+Shift+F in the Windows mode only (Vim keeps Ctrl+Shift+F as find).
        {'F', true, true, false, kWindows, kCmdFindInFiles},
        {'F', true, true, false, kVim, kCmdFind},
        {'F', true, true, false, kEmacs, kCmdNone},
        {'H', true, false, false, kVim, kCmdReplace},
        // Go to line only in the Windows mode: Vim and Emacs have their own Ctrl+G.
        {'G', true, false, false, kWindows, kCmdGoToLine},
        {'G', true, false, false, kVim, kCmdNone},
        {'G', true, false, false, kEmacs, kCmdNone},
        {'G', true, true, false, kWindows, kCmdNone},
        {'Y', true, false, false, kWindows, kCmdRedo},
        {'Y', true, false, false, kEmacs, kCmdNone},
        // Rows that apply in every mode, and Ctrl rows that ignore Alt.
        {'O', true, false, false, kEmacs, kCmdOpen},
        {'O', true, false, true, kWindows, kCmdOpen},
        {'Z', true, false, false, kEmacs, kCmdUndo},
        {'Z', true, false, true, kWindows, kCmdUndo},
        {'0', true, false, false, kWindows, kCmdZoomReset},
        {0xBB, true, false, false, kWindows, kCmdZoomIn},
        {0x6B, true, true, false, kEmacs, kCmdZoomIn},
        {0xBD, true, false, false, kVim, kCmdZoomOut},
        {0x6D, true, false, false, kWindows, kCmdZoomOut},
        {0xBB, false, false, false, kWindows, kCmdNone},
        // Alt+Z only when no Ctrl row took it.
        {'Z', false, false, true, kWindows, kCmdToggleWrap},
        {'Z', false, true, true, kEmacs, kCmdToggleWrap},
        {'Z', false, false, false, kWindows, kCmdNone},
        // Plain letters.
        {'S', false, false, false, kWindows, kCmdNone},
        {'S', false, false, false, kEmacs, kCmdNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramShortcut(c.vk, c.ctrl, c.shift, c.alt, c.mode), c.expected) << Describe(c);
    }
}

// A shortcut's id is an ordinary command: the dispatcher knows every one of them.
TEST(ProgramShortcut, YieldsCommandsTheDispatcherRuns) {
    for (int vk = 0; vk < 256; ++vk) {
        for (int mods = 0; mods < 8; ++mods) {
            for (auto mode : {kWindows, kVim, kEmacs}) {
                const CommandId id = ProgramShortcut(vk, mods & 1, mods & 2, mods & 4, mode);
                if (id != kCmdNone) {
                    EXPECT_NE(DecodeCommand(id).action, Action::None) << id;
                }
            }
        }
    }
}

TEST(ViewToggleCommand, ChoosesTheToggleOfTheLanguage) {
    EXPECT_EQ(ViewToggleCommand("CSV"), kCmdToggleTable);
    EXPECT_EQ(ViewToggleCommand("TSV"), kCmdToggleTable);
    EXPECT_EQ(ViewToggleCommand("Markdown"), kCmdToggleVisual);
    EXPECT_EQ(ViewToggleCommand("JSON"), kCmdFormat);
    EXPECT_EQ(ViewToggleCommand("Plain Text"), kCmdFormat);
    EXPECT_EQ(ViewToggleCommand("csv"), kCmdFormat);
    EXPECT_EQ(DecodeCommand(kCmdViewToggle).action, Action::ViewToggle);
    EXPECT_TRUE(NeedsTab(Action::ViewToggle));
}

}  // namespace
}  // namespace tamsor::commands
