// Every editing case of tests/data/<mode>/ through its mode's replay runner: the real key
// routing (the decision for the document view, the held keys with the application's binding
// map in the mode's scope, the engine) on the in-memory port. What a case's setup.txt may say is
// listed in the runner of its mode (src/replay/).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "port/editing_case.h"
#include "replay/replay.h"
#include "routing/key_input.h"

namespace tamsor::replay {
namespace {

constexpr const char* kModes[] = {"emacs", "vim"};

std::vector<std::string> folders(const std::string& mode) {
    return port::CaseFolders(std::string(TAMSOR_TEST_DATA_DIR) + "/" + mode);
}

struct CaseParam {
    std::string mode;
    std::string folder;
};

std::vector<CaseParam> allCases() {
    std::vector<CaseParam> out;
    for (const char* mode : kModes) {
        for (std::string& folder : folders(mode)) out.push_back({mode, std::move(folder)});
    }
    return out;
}

class EditingCase : public ::testing::TestWithParam<CaseParam> {};

TEST_P(EditingCase, EndsAsWritten) {
    auto c = port::LoadCase(GetParam().folder);
    ASSERT_TRUE(c) << c.error().message();
    auto runner = RunnerFor(GetParam().mode);
    ASSERT_NE(runner, nullptr);
    const Outcome out = runner->Run(c.value());
    for (const std::string& f : out.failures) ADD_FAILURE() << f << "\n" << out.log;
}

std::string caseName(const ::testing::TestParamInfo<CaseParam>& info) {
    const std::string& folder = info.param.folder;
    std::string name = info.param.mode + "_" + folder.substr(folder.find_last_of('/') + 1);
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Data, EditingCase, ::testing::ValuesIn(allCases()), caseName);

TEST(EditingCases, EveryModeHasCases) {
    // An empty or misplaced folder would make the suite above pass without running anything.
    for (const char* mode : kModes) EXPECT_FALSE(folders(mode).empty()) << mode;
}

// The strokes of the key notation come back as the key codes the window system sends.
TEST(KeyInputFor, GivesTheKeyCodesAndModifiersOfAStroke) {
    const struct {
        const char* stroke;
        int vk;
        bool ctrl, shift, alt;
    } cases[] = {
        {"A", 'A', false, false, false},          {"Shift+4", '4', false, true, false},
        {"Ctrl+Shift+V", 'V', true, true, false}, {"Alt+Backspace", 0x08, false, false, true},
        {"Esc", 0x1B, false, false, false},       {"Ctrl+[", 0xDB, true, false, false},
        {"Shift+;", 0xBA, false, true, false},    {"F3", 0x72, false, false, false},
        {"Ctrl++", 0xBB, true, false, false},     {"F25", 0, false, false, false},
    };
    for (const auto& c : cases) {
        const routing::KeyInput got =
            routing::KeyInputFor(c.stroke, routing::Role::DocumentView, settings::KeyMode::Vim);
        EXPECT_EQ(got.vk, c.vk) << c.stroke;
        EXPECT_EQ(got.ctrl, c.ctrl) << c.stroke;
        EXPECT_EQ(got.shift, c.shift) << c.stroke;
        EXPECT_EQ(got.alt, c.alt) << c.stroke;
    }
}

}  // namespace
}  // namespace tamsor::replay
