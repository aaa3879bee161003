// The CPUs of this process on POSIX systems: Linux's affinity calls, and a
// refusal on the others.
#ifdef __linux__
#include <sched.h>
#endif

#include <cerrno>
#include <cstring>

#include "ground/cpu_affinity.h"

namespace vorlent {

#ifdef __linux__
bool AllowedCpus(std::vector<int>& cpus, std::string& error) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Pid 0 is the calling thread; the call fails if the kernel's CPU mask is larger than cpu_set_t.
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    error = std::string("cannot read the CPUs this process may use: ") + std::strerror(errno);
    return false;
  }
  // Cleared only after success, so a failure leaves the caller's list alone.
  cpus.clear();
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  }
  return true;
}

bool RunOnlyOn(int cpu, std::string& error) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  // Other threads already running keep their masks; ones this thread starts later inherit its new
  // one.
  if (::sched_setaffinity(0, sizeof one, &one) != 0) {
    error = "cannot run on CPU " + std::to_string(cpu) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
#else
// Both functions refuse here, and `cpus` stays as the caller passed it.
bool AllowedCpus(std::vector<int>&, std::string& error) {
  error = "pinning to a CPU is not supported on this system";
  return false;
}

bool RunOnlyOn(int, std::string& error) {
  error = "pinning to a CPU is not supported on this system";
  return false;
}
#endif

}  // namespace vorlent
