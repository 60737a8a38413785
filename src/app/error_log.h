// The error log's entries and the message shown after a caught fault.
#pragma once

#include <string>
#include <string_view>

namespace tamsor::app {

inline constexpr std::string_view kErrorLogName = "tamsor-editor-error.log";

inline constexpr std::string_view kFaultMessage =
    "内部エラーを検出しました。元の文書は保存されていない可能性があります。\n"
    "再試行前に内容をコピーしてください。\n\ntamsor-editor-error.log を確認してください。";

/// A calendar date and wall-clock time.
struct CivilTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

/// Local minus universal time in whole minutes, both read at the same instant.
int UtcOffsetMinutes(const CivilTime& local, const CivilTime& utc);

/// RFC 3339 with seconds and the zone offset ("Z" for an offset of 0), e.g.
/// "2024-03-05T14:07:09+09:00".
std::string Rfc3339(const CivilTime& local, int offsetMinutes);

/// One entry: "\n[time] source: fault\nstack\n".
std::string ErrorLogEntry(std::string_view time, std::string_view source, std::string_view fault,
                          std::string_view stack);

/// A failure the program survived without a fault (a system call that failed): one line,
/// "\n[time] source: failure\n".
std::string FailureLogEntry(std::string_view time, std::string_view source,
                            std::string_view failure);

}  // namespace tamsor::app
