// The calendar time in UTC, through the thread-safe call each system has:
// utc_time_posix.cpp and utc_time_windows.cpp.
#pragma once

#include <ctime>

namespace vorlent {

// `time` as a calendar time in UTC.
std::tm UtcTime(std::time_t time);

}  // namespace vorlent
