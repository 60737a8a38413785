// One AI tool run at a time: the run record that the user-interface thread and the run's worker
// thread share under one lock, and the worker itself. The process is reached through a
// `Runner`, so tests give a fake one.
//
//   idle --Begin--> RUNNING --worker--> DONE | FAILED --Begin--> RUNNING ...
//                      |
//                    Stop --> CANCELING --worker--> FAILED (normally)
//
// Closing the panel (Closed) moves the run number on and forgets the run: its worker finds
// itself outdated and drops its output.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/process.h"

namespace tamsor::ai {

inline constexpr std::string_view kReady = "READY";
inline constexpr std::string_view kRunning = "RUNNING";
inline constexpr std::string_view kDone = "DONE";
inline constexpr std::string_view kFailed = "FAILED";
inline constexpr std::string_view kCanceling = "CANCELING";

/// A run is killed when it takes longer than this.
inline constexpr std::chrono::seconds kRunLimit{180};

/// The panel window, as an opaque number (0: none).
using WindowId = std::uintptr_t;

/// What a worker carries from the start of its run.
struct Ticket {
    std::uint64_t runID = 0;
    WindowId window = 0;
    std::shared_ptr<platform::StopSignal> stop;
    std::chrono::steady_clock::time_point deadline;
};

/// What the panel shows of the record.
struct Snapshot {
    std::string result;
    std::string status;
    bool running = false;
};

/// The run fields of the panel (window, cancel, result, status, running, runID), each read and
/// written under the one lock. The lock is never held while a process is waited for.
class RunRecord {
public:
    /// The panel window was created: remembered, the status back to READY.
    void Opened(WindowId window);
    /// The panel window was destroyed: the run number moves on, no window, no run; a run still
    /// going is stopped.
    void Closed();
    WindowId Window() const;

    /// Starts a run unless one is in progress or no panel is open: a new run number, a stop
    /// signal with the deadline kRunLimit from `now`, status RUNNING, result cleared.
    std::optional<Ticket> Begin(std::chrono::steady_clock::time_point now);
    /// Asks the current run to end: status CANCELING and its stop signal set. False (nothing
    /// changes) when no run can be stopped, e.g. after a stop already taken.
    bool Stop();
    /// The worker's hand-over: stores the text and the status and ends the run, unless the
    /// ticket's run is outdated (another window, another run number), when nothing changes and
    /// false is returned.
    bool Finish(const Ticket& ticket, std::string text, std::string_view status);

    Snapshot Read() const;
    std::uint64_t RunID() const;

private:
    mutable std::mutex lock_;
    WindowId window_ = 0;
    std::shared_ptr<platform::StopSignal> cancel_;
    std::string result_;
    std::string status_{kReady};
    bool running_ = false;
    std::uint64_t runID_ = 0;
};

/// Starts and waits for a process (platform::RunChild, or a fake).
using Runner = std::function<Result<platform::ChildExit>(const platform::ChildRun&,
                                                         const platform::StopSignal&)>;
/// Tells the panel window that the run ended (posts WM_APP + 4).
using Poster = std::function<void(WindowId)>;

/// The text and status a finished process gives: DONE with the decoded output, or FAILED with
/// "CLI error: <error>\n\n<output>" when it could not start, exited non-zero or was killed.
struct Outcome {
    std::string text;
    std::string_view status;
};
Outcome Conclude(const Result<platform::ChildExit>& exit);

/// The worker's whole job, on the thread that calls it: runs the process, concludes, hands the
/// result over (Finish), and posts to the panel unless the run was outdated. The stop signal is
/// set at the end in every case (the run's resources are released).
void Work(RunRecord& record, const Ticket& ticket, const platform::ChildRun& run,
          const Runner& runner, const Poster& post);

/// Work on a new detached thread; the thread keeps the record alive.
void StartWorker(std::shared_ptr<RunRecord> record, Ticket ticket, platform::ChildRun run,
                 Runner runner, Poster post);

}  // namespace tamsor::ai
