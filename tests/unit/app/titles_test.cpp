// Window title, tab items, untitled numbering, the Save As proposal and the fixed messages.
#include "app/titles.h"

#include <gtest/gtest.h>

namespace tamsor::app {
namespace {

// The title is used only when the path is empty. The dirty mark stands between the document's name
// and the dash.
TEST(WindowTitle, PathOrTitleThenDirtyMarkThenName) {
    EXPECT_EQ(WindowTitle("C:\\a\\b.txt", "b.txt", false), "C:\\a\\b.txt — Tamsor Editor");
    EXPECT_EQ(WindowTitle("C:\\a\\b.txt", "b.txt", true), "C:\\a\\b.txt • — Tamsor Editor");
    EXPECT_EQ(WindowTitle("", "Untitled-1", false), "Untitled-1 — Tamsor Editor");
    EXPECT_EQ(WindowTitle("", "Untitled-2", true), "Untitled-2 • — Tamsor Editor");
}

TEST(TabItemText, StarWhenDirty) {
    EXPECT_EQ(TabItemText("a.txt", false), "a.txt");
    EXPECT_EQ(TabItemText("a.txt", true), "a.txt *");
}

// The number is the count of open tabs plus one, so three open tabs give 4.
TEST(UntitledTitle, CountsOpenTabs) {
    EXPECT_EQ(UntitledTitle(0), "Untitled-1");
    EXPECT_EQ(UntitledTitle(3), "Untitled-4");
}

// The dot is searched after the last slash or backslash only. "v1.2\\README" therefore still gets
// its extension, while ".bashrc" keeps its name because a leading dot counts too.
TEST(SaveAsProposal, AppendsExtensionOnlyWithoutDotInLastElement) {
    struct Case {
        const char *title, *ext, *want;
    } cases[] = {
        {"Untitled-1", ".md", "Untitled-1.md"},
        {"Untitled-1", ".txt", "Untitled-1.txt"},
        {"notes.txt", ".md", "notes.txt"},
        {".bashrc", ".txt", ".bashrc"},
        {"v1.2\\README", ".md", "v1.2\\README.md"},
        {"dir.d/name", ".txt", "dir.d/name.txt"},
        {"", ".txt", ".txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(SaveAsProposal(c.title, c.ext), c.want) << c.title;
}

TEST(Messages, ExactTexts) {
    EXPECT_EQ(CloseTabQuestion("a.txt"), "変更を保存しますか？\na.txt");
    EXPECT_EQ(CloseWindowQuestion("a.txt"), "未保存の変更があります: a.txt\n保存しますか？");
    EXPECT_EQ(OpenFailure("file too large"), "開けません: file too large");
    EXPECT_EQ(SaveFailure("x"), "保存に失敗しました: x");
    // The reason text is built by one function and wrapped by the other, so the prefix must appear
    // once.
    EXPECT_EQ(SaveFailure(HeldByAnotherTab("C:\\d\\a.txt")),
              "保存に失敗しました: このファイルは別のタブで開かれています: C:\\d\\a.txt");
    EXPECT_EQ(FileDialogFailure(0x3002), "ファイル選択を開けませんでした（0x3002）");
    // The code is padded to at least four upper-case hex digits, so 0xa reads 0x000A.
    EXPECT_EQ(FileDialogFailure(0xa), "ファイル選択を開けませんでした（0x000A）");
}

}  // namespace
}  // namespace tamsor::app
