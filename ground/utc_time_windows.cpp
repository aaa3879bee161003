// The time in UTC on Windows.
#include <time.h>

#include "ground/utc_time.h"

namespace vorlent {

std::tm UtcTime(std::time_t time) {
  std::tm utc{};
  gmtime_s(&utc, &time);
  return utc;
}

}  // namespace vorlent
