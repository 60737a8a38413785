// Every Vim editing case of tests/data/vim through the real key routing (the decision for the
// document view in Vim mode, the held keys with the application's binding map in the mode's
// scope, the engine) on the in-memory port. The setup and expectation lines a case may have are
// listed in src/replay/vim_runner.cpp.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "port/editing_case.h"
#include "replay/replay.h"
#include "replay/vim_runner.h"

namespace tamsor::replay {
namespace {

std::vector<std::string> folders() {
    return port::CaseFolders(std::string(TAMSOR_TEST_DATA_DIR) + "/vim");
}

class VimCase : public ::testing::TestWithParam<std::string> {};

TEST_P(VimCase, GivesTheExpectedTextCaretAndState) {
    auto c = port::LoadCase(GetParam());
    ASSERT_TRUE(c) << c.error().message();
    auto runner = RunnerFor("vim");
    ASSERT_NE(runner, nullptr);
    const Outcome out = runner->Run(c.value());
    for (const std::string& f : out.failures) ADD_FAILURE() << f << "\n" << out.log;
}

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(info.param.find_last_of('/') + 1);
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Data, VimCase, ::testing::ValuesIn(folders()), caseName);

TEST(VimCases, FolderIsNotEmpty) {
    EXPECT_FALSE(folders().empty());
}

// The strokes of the key notation come back as the key codes the window system sends.
TEST(VimCases, StrokesMapToKeyCodes) {
    const struct {
        const char* stroke;
        StrokeKey want;
    } cases[] = {
        {"A", {'A', false, false, false}},          {"Shift+4", {'4', false, true, false}},
        {"Ctrl+Shift+V", {'V', true, true, false}}, {"Alt+Backspace", {0x08, false, false, true}},
        {"Esc", {0x1B, false, false, false}},       {"Ctrl+[", {0xDB, true, false, false}},
        {"Shift+;", {0xBA, false, true, false}},    {"F3", {0x72, false, false, false}},
        {"Ctrl++", {0, true, false, false}},
    };
    for (const auto& c : cases) {
        const StrokeKey got = KeyOfStroke(c.stroke);
        EXPECT_EQ(got.vk, c.want.vk) << c.stroke;
        EXPECT_EQ(got.ctrl, c.want.ctrl) << c.stroke;
        EXPECT_EQ(got.shift, c.want.shift) << c.stroke;
        EXPECT_EQ(got.alt, c.want.alt) << c.stroke;
    }
}

}  // namespace
}  // namespace tamsor::replay
