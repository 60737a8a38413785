// Error log entries.
#include "app/error_log.h"

#include <cstdio>
#include <cstdlib>

namespace tamsor::app {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(int y, int m, int d) {
    // January and February count to the year before, so that a leap day falls at the end of the
    // counted year.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: -1 gives era -1 and year
    // 399 of it.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 days make 400 years; 719468 moves day 0 from 0000-03-01 to 1970-01-01. For 1970-01-01
    // the sum is 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

long long SecondsOf(const CivilTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace

int UtcOffsetMinutes(const CivilTime& local, const CivilTime& utc) {
    // Going through day counts keeps the difference right across midnight or a year's end: 00:30
    // on 1 January against 15:30 on 31 December gives 540 minutes.
    const long long diff = SecondsOf(local) - SecondsOf(utc);
    // The two readings may straddle a second; round to the nearest minute.
    return static_cast<int>((diff + (diff >= 0 ? 30 : -30)) / 60);
}

std::string Rfc3339(const CivilTime& t, int offsetMinutes) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    std::string s(buf);
    if (offsetMinutes == 0) return s + "Z";
    // The sign is printed separately, so -330 becomes "-05:30" with no sign in the minutes.
    const int a = std::abs(offsetMinutes);
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', a / 60, a % 60);
    return s + buf;
}

std::string ErrorLogEntry(std::string_view time, std::string_view source, std::string_view fault,
                          std::string_view stack) {
    std::string e = "\n[";
    e += time;
    e += "] ";
    e += source;
    e += ": ";
    e += fault;
    e += '\n';
    e += stack;
    e += '\n';
    return e;
}

std::string FailureLogEntry(std::string_view time, std::string_view source,
                            std::string_view failure) {
    std::string e = "\n[";
    e += time;
    e += "] ";
    e += source;
    e += ": ";
    e += failure;
    e += '\n';
    return e;
}

}  // namespace tamsor::app
