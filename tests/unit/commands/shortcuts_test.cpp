#include "commands/shortcuts.h"

#include <gtest/gtest.h>

#include <string>

namespace tamsor::commands {
namespace {

struct Case {
    int vk;
    bool ctrl, shift, alt;
    const char* mode;
    Shortcut expected;
};

std::string Describe(const Case& c) {
    return std::string(c.ctrl ? "Ctrl+" : "") + (c.alt ? "Alt+" : "") + (c.shift ? "Shift+" : "") +
           "vk" + std::to_string(c.vk) + " in " + c.mode;
}

TEST(ProgramShortcut, FollowsTheTableInOrder) {
    const Case cases[] = {
        // Function keys, with any modifiers where the table says so.
        {0x70, false, false, false, "Emacs", Shortcut::Help},
        {0x70, true, true, true, "Vim", Shortcut::Help},
        {0x75, false, true, false, "Windows", Shortcut::ViewToggle},
        {0x75, true, false, false, "Windows", Shortcut::None},
        {0x75, false, false, true, "Windows", Shortcut::None},
        {0x72, false, false, false, "Emacs", Shortcut::FindNext},
        {0x72, true, true, false, "Windows", Shortcut::FindPrevious},
        // Ctrl+Alt rows.
        {'K', true, false, true, "Windows", Shortcut::ToggleKeys},
        {'K', true, false, false, "Windows", Shortcut::None},
        {'A', true, true, true, "Emacs", Shortcut::ShowAI},
        {'M', true, false, true, "Vim", Shortcut::ToggleMarkdown},
        // Tabs.
        {0x09, true, false, false, "Emacs", Shortcut::NextTab},
        {0x09, true, true, false, "Windows", Shortcut::PreviousTab},
        {0x09, false, false, false, "Windows", Shortcut::None},
        // Rows that do not apply in Emacs mode fall through to "passed on".
        {'N', true, false, false, "Windows", Shortcut::New},
        {'N', true, false, false, "Vim", Shortcut::New},
        {'N', true, false, false, "Emacs", Shortcut::None},
        {'S', true, false, false, "Windows", Shortcut::Save},
        {'S', true, true, false, "Vim", Shortcut::SaveAs},
        {'S', true, false, false, "Emacs", Shortcut::None},
        {'W', true, false, false, "Emacs", Shortcut::None},
        {'F', true, false, false, "Windows", Shortcut::Find},
        {'F', true, false, false, "Emacs", Shortcut::None},
        {'H', true, false, false, "Vim", Shortcut::Replace},
        {'Y', true, false, false, "Windows", Shortcut::Redo},
        {'Y', true, false, false, "Emacs", Shortcut::None},
        // Rows that apply in every mode, and Ctrl rows that ignore Alt.
        {'O', true, false, false, "Emacs", Shortcut::Open},
        {'O', true, false, true, "Windows", Shortcut::Open},
        {'Z', true, false, false, "Emacs", Shortcut::Undo},
        {'Z', true, false, true, "Windows", Shortcut::Undo},
        {'0', true, false, false, "Windows", Shortcut::ZoomReset},
        {0xBB, true, false, false, "Windows", Shortcut::ZoomIn},
        {0x6B, true, true, false, "Emacs", Shortcut::ZoomIn},
        {0xBD, true, false, false, "Vim", Shortcut::ZoomOut},
        {0x6D, true, false, false, "Windows", Shortcut::ZoomOut},
        {0xBB, false, false, false, "Windows", Shortcut::None},
        // Alt+Z only when no Ctrl row took it.
        {'Z', false, false, true, "Windows", Shortcut::ToggleWrap},
        {'Z', false, true, true, "Emacs", Shortcut::ToggleWrap},
        {'Z', false, false, false, "Windows", Shortcut::None},
        // Plain letters and unknown modes.
        {'S', false, false, false, "Windows", Shortcut::None},
        {'S', true, false, false, "emacs", Shortcut::Save},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramShortcut(c.vk, c.ctrl, c.shift, c.alt, c.mode), c.expected) << Describe(c);
    }
}

}  // namespace
}  // namespace tamsor::commands
