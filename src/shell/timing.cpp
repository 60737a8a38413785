// The timing log (TAMSOR_TIMING_LOG).
#include "shell/timing.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace tamsor::shell {
namespace {

// Measures nested spans of work and appends one line for an outermost span to the log. The
// constructor raises a shared nesting depth and, at the outermost level, takes the start readings;
// the destructor lowers the depth and writes the differences. The log is opened once, on first
// use, and without it both do nothing.
std::FILE* logFile() {
    static std::FILE* file = [] {
        const char* path = std::getenv("TAMSOR_TIMING_LOG");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

int depth = 0;

// CPU time of this thread in 100 ns units.
long long threadCpu() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    const auto value = [](const FILETIME& t) {
        return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return value(kernel) + value(user);
}

long long ticks() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

}  // namespace

TimedScope::TimedScope(const char* what) : what_(what) {
    if (!logFile()) return;
    outer_ = depth++ == 0;
    if (!outer_) return;
    start_ = ticks();
    cpu_ = threadCpu();
}

TimedScope::~TimedScope() {
    std::FILE* f = logFile();
    if (!f) return;
    --depth;
    if (!outer_) return;
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    const double ms =
        1000.0 * static_cast<double>(ticks() - start_) / static_cast<double>(freq.QuadPart);
    // The CPU time is in 100 ns units, so dividing by 1e4 gives milliseconds: 156250 becomes
    // 15.625.
    std::fprintf(f, "%s %.3f %.3f\n", what_, ms, static_cast<double>(threadCpu() - cpu_) / 1e4);
    std::fflush(f);
}

}  // namespace tamsor::shell
