// The run record and the worker, with a fake process: the states a run goes through, stopping,
// closing the panel during a run, and what a finished process becomes.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <thread>

#include "ai/run.h"

namespace tamsor::ai {
namespace {

using platform::ChildExit;
using Clock = std::chrono::steady_clock;

constexpr WindowId kPanel = 7;

/// A fake process that waits until it is stopped (or released by the test), then ends as
/// stopped with what it "printed" so far.
class HangingProcess {
public:
    Runner runner() {
        return [this](const platform::ChildRun& run, const platform::StopSignal& stop) {
            {
                std::lock_guard<std::mutex> hold(m_);
                seen_ = run;
                started_ = true;
            }
            cv_.notify_all();
            while (!stop.Stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return Result<ChildExit>(ChildExit{ChildExit::End::Stopped, 0, "partial"});
        };
    }
    void waitStarted() {
        std::unique_lock<std::mutex> hold(m_);
        cv_.wait(hold, [this] { return started_; });
    }
    platform::ChildRun seen() {
        std::lock_guard<std::mutex> hold(m_);
        return seen_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool started_ = false;
    platform::ChildRun seen_;
};

/// Collects the windows posted to; `wait` blocks for the first post.
class Posts {
public:
    Poster poster() {
        return [this](WindowId w) {
            std::lock_guard<std::mutex> hold(m_);
            windows_.push_back(w);
            cv_.notify_all();
        };
    }
    void wait() {
        std::unique_lock<std::mutex> hold(m_);
        cv_.wait(hold, [this] { return !windows_.empty(); });
    }
    std::vector<WindowId> windows() {
        std::lock_guard<std::mutex> hold(m_);
        return windows_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<WindowId> windows_;
};

Runner Finished(ChildExit exit) {
    return [exit](const platform::ChildRun&, const platform::StopSignal&) {
        return Result<ChildExit>(exit);
    };
}

TEST(RunRecord, RunsThroughItsStates) {
    RunRecord s;
    // No panel: nothing starts.
    EXPECT_FALSE(s.Begin(Clock::now()).has_value());
    s.Opened(kPanel);
    EXPECT_EQ(s.Read().status, kReady);

    const Clock::time_point now = Clock::now();
    std::optional<Ticket> t = s.Begin(now);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->window, kPanel);
    EXPECT_EQ(t->deadline, now + std::chrono::seconds(180));
    EXPECT_EQ(s.Read().status, kRunning);
    EXPECT_TRUE(s.Read().running);
    // Only one run at a time.
    EXPECT_FALSE(s.Begin(now).has_value());

    Posts posts;
    platform::ChildRun run{"/bin/tool", {"-p", "be brief"}, "input", "/d", t->deadline};
    platform::ChildRun seen;
    Work(
        s, *t, run,
        [&](const platform::ChildRun& r, const platform::StopSignal&) {
            seen = r;
            return Result<ChildExit>(ChildExit{ChildExit::End::Exited, 0, "answer"});
        },
        posts.poster());
    // The process got the run as it was prepared.
    EXPECT_EQ(seen.program, "/bin/tool");
    EXPECT_EQ(seen.args, run.args);
    EXPECT_EQ(seen.input, "input");
    EXPECT_EQ(seen.dir, "/d");
    EXPECT_EQ(seen.deadline, t->deadline);
    EXPECT_EQ(posts.windows(), std::vector<WindowId>{kPanel});
    EXPECT_TRUE(t->stop->Stopped()) << "the run's stop signal is released at the end";
    Snapshot done = s.Read();
    EXPECT_EQ(done.status, kDone);
    EXPECT_EQ(done.result, "answer");
    EXPECT_FALSE(done.running);
    // Nothing left to stop once a run has finished.
    EXPECT_FALSE(s.Stop());
    EXPECT_EQ(s.Read().status, kDone);

    // From DONE the next run starts with a new number and a cleared result.
    std::optional<Ticket> next = s.Begin(Clock::now());
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->runID, t->runID + 1);
    EXPECT_EQ(s.Read().result, "");
    Work(s, *next, run, Finished({ChildExit::End::Exited, 2, "bad flag"}), posts.poster());
    EXPECT_EQ(s.Read().status, kFailed);
    EXPECT_EQ(s.Read().result, "CLI error: 終了コード 2\n\nbad flag");
}

TEST(RunRecord, StopKillsTheRunningProcessOnce) {
    auto s = std::make_shared<RunRecord>();
    s->Opened(kPanel);
    std::optional<Ticket> t = s->Begin(Clock::now());
    ASSERT_TRUE(t.has_value());
    HangingProcess process;
    Posts posts;
    StartWorker(s, *t, platform::ChildRun{"tool", {}, "in", "", t->deadline}, process.runner(),
                posts.poster());
    process.waitStarted();
    EXPECT_EQ(s->Read().status, kRunning);

    EXPECT_TRUE(s->Stop());
    EXPECT_EQ(s->Read().status, kCanceling);
    // A second stop does nothing more.
    EXPECT_FALSE(s->Stop());
    posts.wait();
    const Snapshot after = s->Read();
    EXPECT_EQ(after.status, kFailed);
    EXPECT_EQ(after.result, "CLI error: 処理を停止しました\n\npartial");
    EXPECT_FALSE(after.running);
    EXPECT_EQ(posts.windows(), std::vector<WindowId>{kPanel});
}

TEST(RunRecord, ClosingDuringARunDropsItsOutput) {
    auto s = std::make_shared<RunRecord>();
    s->Opened(kPanel);
    // An earlier result stays as it was.
    std::optional<Ticket> first = s->Begin(Clock::now());
    ASSERT_TRUE(first.has_value());
    Posts unused;
    Work(*s, *first, {}, Finished({ChildExit::End::Exited, 0, "old"}), unused.poster());

    std::optional<Ticket> t = s->Begin(Clock::now());
    ASSERT_TRUE(t.has_value());
    const std::uint64_t id = s->RunID();
    HangingProcess process;
    std::promise<void> ended;
    Posts posts;
    StartWorker(
        s, *t, platform::ChildRun{"tool", {}, "", "", t->deadline},
        [&](const platform::ChildRun& r, const platform::StopSignal& stop) {
            Result<ChildExit> e = process.runner()(r, stop);
            ended.set_value();
            return e;
        },
        posts.poster());
    process.waitStarted();

    s->Closed();
    // Closing stops the process and moves the run number on; a reopened panel is READY.
    EXPECT_TRUE(t->stop->Stopped());
    EXPECT_EQ(s->RunID(), id + 1);
    EXPECT_FALSE(s->Read().running);
    s->Opened(kPanel + 1);
    EXPECT_EQ(s->Read().status, kReady);
    ended.get_future().wait();
    // The worker finds its run outdated: the record shows nothing of it.
    std::optional<Ticket> fresh = s->Begin(Clock::now());
    ASSERT_TRUE(fresh.has_value());
    EXPECT_FALSE(s->Finish(*t, "late", kDone));
    EXPECT_TRUE(s->Finish(*fresh, "new", kDone));
    EXPECT_EQ(s->Read().result, "new");
    EXPECT_TRUE(posts.windows().empty()) << "a dropped run posts nothing";
}

TEST(RunRecord, AnOutdatedTicketChangesNothing) {
    RunRecord s;
    s.Opened(kPanel);
    std::optional<Ticket> old = s.Begin(Clock::now());
    ASSERT_TRUE(old.has_value());
    s.Closed();
    s.Opened(kPanel);  // the same window number again, but a newer run number
    std::optional<Ticket> now = s.Begin(Clock::now());
    ASSERT_TRUE(now.has_value());
    Posts posts;
    Work(s, *old, {}, Finished({ChildExit::End::Exited, 0, "stale"}), posts.poster());
    EXPECT_TRUE(posts.windows().empty()) << "an outdated run posts nothing";
    EXPECT_EQ(s.Read().status, kRunning);
    EXPECT_EQ(s.Read().result, "");
    EXPECT_TRUE(old->stop->Stopped());
    EXPECT_FALSE(now->stop->Stopped());
}

TEST(Conclude, TurnsTheEndOfAProcessIntoTextAndStatus) {
    struct Case {
        Result<ChildExit> exit;
        std::string text;
        std::string_view status;
    } cases[] = {
        {ChildExit{ChildExit::End::Exited, 0, "hello\n"}, "hello\n", kDone},
        {ChildExit{ChildExit::End::Exited, 0, ""}, "", kDone},
        {ChildExit{ChildExit::End::Exited, 0, "\x82\xA0\x82\xA2"}, "あい", kDone},
        // Cut output: a split character at the end is dropped, the rest stays UTF-8.
        {ChildExit{ChildExit::End::Exited, 0, "あ\xE3\x81", true}, "あ", kDone},
        {ChildExit{ChildExit::End::Exited, 1, "usage"}, "CLI error: 終了コード 1\n\nusage",
         kFailed},
        {ChildExit{ChildExit::End::Stopped, 0, "half"}, "CLI error: 処理を停止しました\n\nhalf",
         kFailed},
        {ChildExit{ChildExit::End::TimedOut, 0, ""},
         "CLI error: 180秒を過ぎたため処理を打ち切りました\n\n", kFailed},
        {Error("「C:\\x\\tool.exe」を起動できません: アクセスが拒否されました。"),
         "CLI error: 「C:\\x\\tool.exe」を起動できません: アクセスが拒否されました。\n\n", kFailed},
    };
    for (const Case& c : cases) {
        const Outcome o = Conclude(c.exit);
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(o.status, c.status) << c.text;
    }
}

}  // namespace
}  // namespace tamsor::ai
