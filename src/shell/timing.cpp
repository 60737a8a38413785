// The timing log (TAMSOR_TIMING_LOG).
#include "shell/timing.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace tamsor::shell {
namespace {

std::FILE* logFile() {
    static std::FILE* file = [] {
        const char* path = std::getenv("TAMSOR_TIMING_LOG");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

int depth = 0;

long long ticks() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

}  // namespace

TimedScope::TimedScope(const char* what) : what_(what) {
    if (!logFile()) return;
    outer_ = depth++ == 0;
    start_ = ticks();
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
    std::fprintf(f, "%s %.3f\n", what_, ms);
    std::fflush(f);
}

}  // namespace tamsor::shell
