/*
 * Tracks the panel's current tool run and carries its outcome from a worker thread back to the
 * window. Opened must record a window before Begin issues a ticket; the worker runs the tool,
 * Conclude words the result, and Finish stores it only while that ticket is current. The record's
 * fields are guarded by one lock, and stop signals are raised after it is released.
 */
#include "ai/run.h"

#include <thread>
#include <utility>

#include "ai/cli.h"

namespace tamsor::ai {

void RunRecord::Opened(WindowId window) {
    std::lock_guard<std::mutex> hold(lock_);
    window_ = window;
    status_ = kReady;
}

void RunRecord::Closed() {
    std::shared_ptr<platform::StopSignal> cancel;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A new id makes the old ticket stale, so a late Finish is refused even if the next window
        // has the same id.
        ++runID_;
        window_ = 0;
        running_ = false;
        cancel = std::move(cancel_);
        cancel_.reset();
    }
    // Whatever closed the window, the tool does not run on unseen.
    if (cancel) cancel->Stop();
}

WindowId RunRecord::Window() const {
    std::lock_guard<std::mutex> hold(lock_);
    return window_;
}

std::optional<Ticket> RunRecord::Begin(std::chrono::steady_clock::time_point now) {
    std::lock_guard<std::mutex> hold(lock_);
    if (running_ || window_ == 0) return std::nullopt;
    ++runID_;
    cancel_ = std::make_shared<platform::StopSignal>();
    running_ = true;
    status_ = kRunning;
    result_.clear();
    return Ticket{runID_, window_, cancel_, now + kRunLimit};
}

bool RunRecord::Stop() {
    std::shared_ptr<platform::StopSignal> cancel;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Taking the signal out under the lock means a second Stop finds none and returns false.
        // running_ stays true until Finish, so Begin still refuses meanwhile.
        cancel = std::move(cancel_);
        cancel_.reset();
        if (cancel) status_ = kCanceling;
    }
    if (!cancel) return false;
    cancel->Stop();  // outside the lock
    return true;
}

bool RunRecord::Finish(const Ticket& ticket, std::string text, std::string_view status) {
    std::lock_guard<std::mutex> hold(lock_);
    if (window_ != ticket.window || runID_ != ticket.runID) return false;
    result_ = std::move(text);
    running_ = false;
    cancel_.reset();
    status_ = status;
    return true;
}

Snapshot RunRecord::Read() const {
    std::lock_guard<std::mutex> hold(lock_);
    return {result_, status_, running_};
}

std::uint64_t RunRecord::RunID() const {
    std::lock_guard<std::mutex> hold(lock_);
    return runID_;
}

Outcome Conclude(const Result<platform::ChildExit>& exit) {
    if (!exit.ok()) return {"CLI error: " + exit.error().message() + "\n\n", kFailed};
    const platform::ChildExit& e = exit.value();
    std::string text = DecodeOutput(e.output, e.outputCut);
    std::string error;
    switch (e.end) {
        case platform::ChildExit::End::Stopped:
            error = "処理を停止しました";
            break;
        case platform::ChildExit::End::TimedOut:
            error = std::to_string(kRunLimit.count()) + "秒を過ぎたため処理を打ち切りました";
            break;
        case platform::ChildExit::End::Exited:
            // Exit code 0 leaves error empty and counts as done; code 2 is reported as failed,
            // with the tool's output kept below the message.
            if (e.exitCode != 0) error = "終了コード " + std::to_string(e.exitCode);
            break;
    }
    if (error.empty()) return {std::move(text), kDone};
    return {"CLI error: " + error + "\n\n" + text, kFailed};
}

void Work(RunRecord& record, const Ticket& ticket, const platform::ChildRun& run,
          const Runner& runner, const Poster& post) {
    Outcome o = Conclude(runner(run, *ticket.stop));
    // Posting follows Finish, so the lock is free and the result can already be read; a refused
    // result posts nothing.
    if (record.Finish(ticket, std::move(o.text), o.status)) post(ticket.window);
    ticket.stop->Stop();
}

void StartWorker(std::shared_ptr<RunRecord> record, Ticket ticket, platform::ChildRun run,
                 Runner runner, Poster post) {
    // The detached thread owns everything it uses, and its shared pointer keeps the record alive
    // until Work returns.
    std::thread([record = std::move(record), ticket = std::move(ticket), run = std::move(run),
                 runner = std::move(runner), post = std::move(post)] {
        Work(*record, ticket, run, runner, post);
    }).detach();
}

}  // namespace tamsor::ai
