// The CPUs of this process on Windows: one processor group.
#include <windows.h>

#include "ground/cpu_affinity.h"

namespace vorlent {

bool AllowedCpus(std::vector<int>& cpus, std::string& error) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    error = "cannot read the CPUs this process may use: Windows error " + std::to_string(GetLastError());
    return false;
  }
  // One processor group: the first 64 CPUs.
  cpus.clear();
  for (int cpu = 0; cpu < static_cast<int>(8 * sizeof process); ++cpu) {
    if ((process >> cpu) & 1) cpus.push_back(cpu);
  }
  return true;
}

bool RunOnlyOn(int cpu, std::string& error) {
  if (SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << cpu) == 0) {
    error = "cannot run on CPU " + std::to_string(cpu) + ": Windows error " + std::to_string(GetLastError());
    return false;
  }
  return true;
}

}  // namespace vorlent
