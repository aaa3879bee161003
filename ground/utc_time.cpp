#include "ground/utc_time.h"

namespace vorlent {

// gmtime is not thread-safe; each system names its reentrant form
// differently (and orders its arguments so), too small a difference for a
// file of its own.
std::tm UtcTime(std::time_t time) {
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &time);
#else
  ::gmtime_r(&time, &utc);
#endif
  return utc;
}

}  // namespace vorlent
