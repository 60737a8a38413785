// tamsor-replay: runs keyboard-mode keys headless on the in-memory port and prints the result.
//
//   tamsor-replay emacs <case-folder>                 one editing case: result and PASS/FAIL
//   tamsor-replay emacs --text 'ab|c' --keys 'Ctrl+K Ctrl+Y'
//   tamsor-replay vim <case-folder>                   the same for the Vim mode
//   tamsor-replay vim --text '|one two' --keys 'D W'
#include <cstdio>
#include <string>
#include <string_view>

#include "port/editing_case.h"
#include "replay/replay.h"

namespace {

int usage() {
    std::string modes;
    for (const std::string& m : tamsor::replay::Modes()) modes += (modes.empty() ? "" : "|") + m;
    std::fprintf(stderr,
                 "usage: tamsor-replay %s <case-folder>\n"
                 "       tamsor-replay %s --text MARKED --keys KEYS\n",
                 modes.c_str(), modes.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    auto runner = tamsor::replay::RunnerFor(argv[1]);
    if (!runner) return usage();

    tamsor::port::EditingCase c;
    bool adHoc = false;
    if (std::string_view(argv[2]) == "--text") {
        if (argc != 6 || std::string_view(argv[4]) != "--keys") return usage();
        auto made = tamsor::replay::AdHocCase(argv[3], argv[5]);
        if (!made) {
            std::fprintf(stderr, "%s\n", made.error().message().c_str());
            return 2;
        }
        c = std::move(made.value());
        adHoc = true;
    } else {
        if (argc != 3) return usage();
        auto loaded = tamsor::port::LoadCase(argv[2]);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", loaded.error().message().c_str());
            return 2;
        }
        c = std::move(loaded.value());
    }

    const tamsor::replay::Outcome out = runner->Run(c);
    std::printf("%s\n---\n%s", out.got.c_str(), out.log.c_str());
    if (adHoc) return 0;
    for (const std::string& f : out.failures) std::printf("FAIL %s\n", f.c_str());
    std::printf("%s %s\n", out.passed() ? "PASS" : "FAIL", c.name.c_str());
    return out.passed() ? 0 : 1;
}
