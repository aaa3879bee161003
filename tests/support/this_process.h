// The test process's own environment variables and CPUs, set and read the
// way each system does it.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

#include <cstdlib>
#include <optional>
#include <string>

namespace vorlent::testing {

// Unsets an environment variable for the life of the object, for the
// children the test starts.
class UnsetEnv {
 public:
  explicit UnsetEnv(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
    Set(nullptr);
  }
  ~UnsetEnv() {
    if (saved_) Set(saved_->c_str());
  }
  UnsetEnv(const UnsetEnv&) = delete;
  UnsetEnv& operator=(const UnsetEnv&) = delete;

 private:
  void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(name_, value != nullptr ? value : "");  // "" unsets
#else
    if (value != nullptr) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
#endif
  }

  const char* name_;
  std::optional<std::string> saved_;
};

// The lowest CPU this process may run on.
inline int SomeAllowedCpu() {
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
  for (int cpu = 0; cpu < static_cast<int>(8 * sizeof process); ++cpu) {
    if ((process >> cpu) & 1) return cpu;
  }
#else
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) return cpu;
  }
#endif
  return 0;
}

}  // namespace vorlent::testing
