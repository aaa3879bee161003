// The test process's own environment variables, set the way each system
// does it, and its CPUs.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ground/cpu_affinity.h"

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

// The lowest CPU this process may run on; 0 when the system cannot tell.
inline int SomeAllowedCpu() {
  std::vector<int> cpus;
  std::string error;
  return AllowedCpus(cpus, error) && !cpus.empty() ? cpus.front() : 0;
}

}  // namespace vorlent::testing
