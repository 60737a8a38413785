// The timing log: when TAMSOR_TIMING_LOG names a file, each handler of the editor's own that
// runs on a key (the view's change and selection notices, the timers, the gutter's and the
// chrome's paints, counting lines afresh) writes one line there: its name, its wall clock time
// in milliseconds and the thread's CPU time over the same span (GetThreadTimes, whose clock is
// coarse: under Wine it counts whole clock ticks of 10 ms, so only sums over many keys tell).
// Only the outermost of nested scopes writes, so the lines add up to the editor's own time.
// Without the variable a scope costs one test of a flag.
#pragma once

namespace tamsor::shell {

class TimedScope {
public:
    explicit TimedScope(const char* what);
    ~TimedScope();
    TimedScope(const TimedScope&) = delete;
    TimedScope& operator=(const TimedScope&) = delete;

private:
    const char* what_;
    long long start_ = 0;
    long long cpu_ = 0;
    bool outer_ = false;
};

}  // namespace tamsor::shell
