/*
 * Binds the calling thread to one CPU, checking the number first against those the process may
 * use, so that a refusal can list them.
 */
#include "app/bench/cpu_pin.h"

#include <algorithm>
#include <vector>

#include "ground/cpu_affinity.h"

namespace vorlent {

namespace {

// "0-3,6,8-11": the CPUs, ascending, with runs written as ranges.
std::string CpuList(const std::vector<int>& cpus) {
  std::string list;
  for (std::size_t k = 0; k < cpus.size(); ++k) {
    std::size_t last = k;
    while (last + 1 < cpus.size() && cpus[last + 1] == cpus[last] + 1) ++last;
    if (!list.empty()) list += ",";
    list += std::to_string(cpus[k]);
    if (last > k) list += "-" + std::to_string(cpus[last]);
    // The loop's ++k moves on past the run: for 0,1,2,3,6 it ends at index 3, and CPU 6 is next.
    k = last;
  }
  return list;
}

}  // namespace

bool PinToCpu(int cpu, std::string& error) {
  std::vector<int> allowed;
  if (!AllowedCpus(allowed, error)) return false;
  if (std::find(allowed.begin(), allowed.end(), cpu) == allowed.end()) {
    error = "no CPU " + std::to_string(cpu) + " to run on (this process may use CPUs " + CpuList(allowed) + ")";
    return false;
  }
  return RunOnlyOn(cpu, error);
}

}  // namespace vorlent
