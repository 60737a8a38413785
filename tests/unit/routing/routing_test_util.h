// A clock moved by hand and an engine that records what routing asked of it.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "keybind/map.h"
#include "routing/held_keys.h"
#include "routing/key_engine.h"

namespace tamsor::routing::testing {

class FakeClock final : public Clock {
public:
    std::uint64_t NowMs() const override { return now; }
    void advance(std::uint64_t ms) { now += ms; }
    std::uint64_t now = 1000;
};

/// Records "pre <stroke>", "run <id>", "unbound <stroke>"; runs every command, takes unbound
/// keys that type nothing (as the Emacs engine's unbound-key handling does) and answers the
/// listed application effects.
class RecordingEngine final : public KeyEngine {
public:
    EngineAnswer PreKey(std::string_view stroke, std::string_view) override {
        calls.push_back("pre " + std::string(stroke));
        return {.taken = preTakes.count(std::string(stroke)) > 0};
    }
    EngineAnswer Run(std::string_view command) override {
        calls.push_back("run " + std::string(command));
        EngineAnswer a{.taken = true};
        if (command == "save-buffer") a.effect = commands::kCmdSave;
        if (command == "write-quit") {
            a.effect = commands::kCmdSave;
            a.then = {commands::kCmdExit};
        }
        return a;
    }
    EngineAnswer Unbound(std::string_view stroke, std::string_view typed) override {
        calls.push_back("unbound " + std::string(stroke));
        return {.taken = typed.empty() && takeUnbound};
    }
    std::vector<std::string> calls;
    std::set<std::string> preTakes;
    bool takeUnbound = false;
};

inline keybind::Map defaultMap(const keybind::Overrides& overrides = {}) {
    Result<keybind::Map> m = keybind::Map::New(keybind::ApplicationCommands(), overrides);
    EXPECT_TRUE(m.ok()) << m.error().message();
    return std::move(m).value();
}

}  // namespace tamsor::routing::testing
