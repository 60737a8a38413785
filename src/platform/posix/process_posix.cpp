// Child processes on POSIX: posix_spawn in a process group of its own, pipes for standard input
// and for the combined output, the input written by a thread of its own, and SIGKILL to the
// group on a stop or at the deadline.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/process.h"

extern char** environ;

namespace tamsor::platform {
namespace {

constexpr int kPollMs = 20;

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// Closes a descriptor once.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

/// Writes the input and closes the pipe. SIGPIPE is blocked on this thread, so a child that
/// does not read makes the write fail instead of ending the program.
void WriteInput(int fd, const std::string& input) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::size_t done = 0;
    while (done < input.size()) {
        const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A SIGPIPE raised here is still pending on this thread: take it before the thread ends.
    timespec zero{};
    while (sigtimedwait(&set, nullptr, &zero) == SIGPIPE) {
    }
}

}  // namespace

Result<std::string> FindProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    for (const std::string& c : ExecutableCandidates(name, path ? path : "", ':', "", '/')) {
        if (IsExecutableFile(c)) return c;
    }
    return Error("「" + std::string(name) + "」の実行ファイルがPATHに見つかりません");
}

Result<ChildExit> RunChild(const ChildRun& run, const StopSignal& stop) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        return Error("「" + run.program + "」を起動できません: " + std::strerror(errno));
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(in[0]);
        ::close(in[1]);
        return Error("「" + run.program + "」を起動できません: " + std::strerror(e));
    }
    Fd inRead(in[0]), inWrite(in[1]), outRead(out[0]), outWrite(out[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.fd, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 2);
    if (IsFolder(run.dir)) posix_spawn_file_actions_addchdir_np(&actions, run.dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(run.program.c_str()));
    for (const std::string& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, run.program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (spawned != 0)
        return Error("「" + run.program + "」を起動できません: " + std::strerror(spawned));
    inRead.reset();
    outWrite.reset();

    const int writeFd = inWrite.fd;
    inWrite.fd = -1;  // the writer closes it
    std::thread writer(WriteInput, writeFd, std::cref(run.input));

    ChildExit result;
    bool killed = false;
    bool outputOpen = true;
    bool exited = false;
    int status = 0;
    char buffer[65536];
    while (outputOpen || !exited) {
        if (!killed && (stop.Stopped() || std::chrono::steady_clock::now() >= run.deadline)) {
            ::kill(-pid, SIGKILL);
            killed = true;
            result.end = stop.Stopped() ? ChildExit::End::Stopped : ChildExit::End::TimedOut;
        }
        if (outputOpen) {
            pollfd p{outRead.fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, kPollMs);
            if (ready > 0) {
                const ssize_t n = ::read(outRead.fd, buffer, sizeof buffer);
                if (n > 0) {
                    CollectOutput(run, result, buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    outputOpen = false;
                }
            }
        } else {
            ::usleep(kPollMs * 1000);
        }
        if (!exited) {
            const pid_t w = ::waitpid(pid, &status, WNOHANG);
            if (w == pid) exited = true;
        }
        // Once the child is gone and was killed, what it left behind is not waited for.
        if (exited && killed) break;
    }
    writer.join();
    if (!killed) {
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result;
}

}  // namespace tamsor::platform
