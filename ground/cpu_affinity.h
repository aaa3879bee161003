// The CPUs this process may run on, and pinning a thread to one (`bench
// --pin`). cpu_affinity_posix.cpp and cpu_affinity_windows.cpp.
#pragma once

#include <string>
#include <vector>

namespace vorlent {

// The CPUs this process may run on, ascending; false with `error` when the
// system cannot tell.
bool AllowedCpus(std::vector<int>& cpus, std::string& error);
// Binds the calling thread to `cpu`; false with `error`.
bool RunOnlyOn(int cpu, std::string& error);

}  // namespace vorlent
