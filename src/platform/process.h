// Child processes for the AI panel: finding an executable on the search path, and running one
// with its arguments (never through a shell), standard input from memory, standard output and
// standard error collected together, no console window, and a stop from another thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tamsor::platform {

/// Asks a running child to end; set from any thread, read by the thread that runs the child.
class StopSignal {
public:
    void Stop() { stopped_.store(true, std::memory_order_release); }
    bool Stopped() const { return stopped_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> stopped_{false};
};

/// What to run.
struct ChildRun {
    std::string program;            ///< the executable's full path (FindProgram)
    std::vector<std::string> args;  ///< the arguments after the program's name
    std::string input;              ///< written to the child's standard input, which then closes
    std::string dir;  ///< working folder; empty or not an existing folder: the caller's own
    /// The child is killed when it is still running then.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    /// Output past this many bytes is read and thrown away, so that a tool that prints without
    /// end cannot exhaust the memory.
    std::size_t outputLimit = static_cast<std::size_t>(-1);
};

/// How a child that was started ended.
struct ChildExit {
    enum class End { Exited, Stopped, TimedOut };
    End end = End::Exited;
    int exitCode = 0;        ///< meaningful when end is Exited
    std::string output;      ///< standard output and standard error as the child wrote them
    bool outputCut = false;  ///< the output was longer than ChildRun::outputLimit
};

/// Appends bytes to the child's output up to the run's limit.
inline void CollectOutput(const ChildRun& run, ChildExit& exit, const char* bytes, std::size_t n) {
    const std::size_t room =
        exit.output.size() < run.outputLimit ? run.outputLimit - exit.output.size() : 0;
    if (n > room) exit.outputCut = true;
    exit.output.append(bytes, n < room ? n : room);
}

/// Runs the child to its end, killing it (with whatever it started, where the system can tell)
/// once `stop` is set or the deadline passes. An error only when it could not be started, e.g.
/// "start C:\x\tool.exe: Access is denied".
Result<ChildExit> RunChild(const ChildRun& run, const StopSignal& stop);

/// The full path of the program `name` as the system's search finds it: a name with a folder
/// in it names that file; a bare name is looked up in the folders of PATH. On Windows a name
/// without one of the PATHEXT extensions (".COM;.EXE;.BAT;.CMD" when unset) is tried with each
/// of them. The current folder is not searched. Not found: "find NAME: executable file not
/// found in PATH".
Result<std::string> FindProgram(std::string_view name);

/// The files to try for `name`, in order: `pathList` is PATH (entries split by `separator`,
/// empty entries skipped); `extensions` is PATHEXT-style (";"-separated, empty on POSIX). A name
/// that has one of the extensions already (letter case ignored) is tried as it is first.
std::vector<std::string> ExecutableCandidates(std::string_view name, std::string_view pathList,
                                              char separator, std::string_view extensions,
                                              char dirSeparator);

/// One argument quoted so that CommandLineToArgvW (and the C runtime) give it back unchanged:
/// bare when it is not empty and has no blank, tab, line break or double quote; otherwise in
/// double quotes, with a quote preceded by 2n+1 backslashes for its n own, and backslashes
/// before the closing quote doubled.
std::string QuoteWindowsArgument(std::string_view arg);

/// The command line of a child: the program in double quotes (a path holds no quote), then each
/// argument quoted, separated by single blanks.
std::string WindowsCommandLine(std::string_view program, const std::vector<std::string>& args);

/// Batch files (".bat", ".cmd") are run by cmd.exe, which reads its command line with rules of
/// its own: an argument with one of the characters it treats specially ("%", "^", "&", "|",
/// "<", ">", "!", a double quote, a line break) cannot be passed safely. Empty when `args` can
/// be passed to `program`, else the first such argument.
std::string UnsafeBatchArgument(std::string_view program, const std::vector<std::string>& args);

}  // namespace tamsor::platform
