// Every Emacs editing case under tests/data/emacs/ through the real resolver (the application's
// binding map, scope "emacs"), the key pipeline and the engine on the in-memory port.
#include <gtest/gtest.h>

#include "port/editing_case.h"
#include "replay/replay.h"

namespace tamsor::replay {
namespace {

std::vector<std::string> folders() {
    return port::CaseFolders(std::string(TAMSOR_TEST_DATA_DIR) + "/emacs");
}

class EmacsCase : public ::testing::TestWithParam<std::string> {};

TEST_P(EmacsCase, EndsAsWritten) {
    auto c = port::LoadCase(GetParam());
    ASSERT_TRUE(c) << c.error().message();
    auto runner = RunnerFor("emacs");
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

INSTANTIATE_TEST_SUITE_P(Data, EmacsCase, ::testing::ValuesIn(folders()), caseName);

TEST(EmacsCases, AreThere) {
    // An empty or misplaced folder would make the suite above pass without running anything.
    EXPECT_FALSE(folders().empty());
}

}  // namespace
}  // namespace tamsor::replay
