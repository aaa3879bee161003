// Whether the machine can give a steady figure: a CPU frequency governor
// other than "performance" lets the clock, and the figure with it, wander;
// a load average near the CPU count means other processes take turns with
// the bench. Reading the system is kept apart from judging it, so that the
// judgement can be tried on any machine.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorlent {

// A small text file's content; nullopt when it is missing or unreadable.
using ReadSmallFile = std::function<std::optional<std::string>(const std::string& path)>;

struct MachineFacts {
  int cpu_count = 0;
  std::vector<std::string> governors;    // one per CPU looked at that exposes one
  std::optional<double> load_average;    // over the last minute
  std::optional<std::string> cpu_model;  // the first "model name" of /proc/cpuinfo
};

// The governors of CPUs 0 .. cpu_count - 1 (only `pinned_cpu` when given)
// from /sys/devices/system/cpu/cpuN/cpufreq/scaling_governor, and the
// one-minute load average from /proc/loadavg and the CPU's model name from
// /proc/cpuinfo, through `read`.
MachineFacts ReadMachineFacts(const ReadSmallFile& read, int cpu_count, std::optional<int> pinned_cpu);

// The facts as read on this machine.
MachineFacts CurrentMachineFacts(std::optional<int> pinned_cpu);

// Less than half a CPU left idle on average counts as busy.
inline constexpr double kBusyIdleCpus = 0.5;

// One sentence per reason the figures will not be steady; none when the
// machine looks fit or does not tell.
std::vector<std::string> MachineWarnings(const MachineFacts& facts);

}  // namespace vorlent
