#include "app/bench/cpu_pin.h"

#ifdef __linux__
#include <sched.h>

#include <cerrno>
#include <cstring>
#endif

namespace vorlent {

namespace {

#ifdef __linux__
// "0-3,6,8-11": the CPUs of the set, runs written as ranges.
std::string CpuList(const cpu_set_t& set) {
  std::string list;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    int last = cpu;
    while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
    if (!list.empty()) list += ",";
    list += std::to_string(cpu);
    if (last > cpu) list += "-" + std::to_string(last);
    cpu = last;
  }
  return list;
}
#endif

}  // namespace

bool PinToCpu(int cpu, std::string& error) {
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    error = std::string("cannot read the CPUs this process may use: ") + std::strerror(errno);
    return false;
  }
  if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed)) {
    error = "no CPU " + std::to_string(cpu) + " to run on (this process may use CPUs " + CpuList(allowed) + ")";
    return false;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  if (::sched_setaffinity(0, sizeof one, &one) != 0) {
    error = "cannot run on CPU " + std::to_string(cpu) + ": " + std::strerror(errno);
    return false;
  }
  return true;
#else
  (void)cpu;
  error = "pinning to a CPU is not supported on this system";
  return false;
#endif
}

}  // namespace vorlent
