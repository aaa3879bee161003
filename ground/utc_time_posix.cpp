// The time in UTC on POSIX systems.
#include <time.h>

#include "ground/utc_time.h"

namespace vorlent {

std::tm UtcTime(std::time_t time) {
  std::tm utc{};
  ::gmtime_r(&time, &utc);
  return utc;
}

}  // namespace vorlent
