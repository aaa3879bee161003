/*
 * Collects facts about the machine and judges whether they speak against a steady figure.
 * ReadMachineFacts gets its text through the reader it is handed, and CurrentMachineFacts supplies
 * the one that opens real files. MachineWarnings works from the resulting MachineFacts alone. A
 * file that cannot be read leaves its fact empty, which leads to no warning rather than to an
 * error.
 */
#include "app/bench/machine_check.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace vorlent {

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  // A character that is not blank exists at this point, so the search from the end finds one too
  // and the length is at least 1.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<std::string> ReadFromDisk(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::string GovernorPath(int cpu) {
  return "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/scaling_governor";
}

// The value of the first "model name : ..." line.
std::optional<std::string> CpuModel(const std::string& cpuinfo) {
  std::istringstream lines(cpuinfo);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(':');
    // Only the text before the first colon is the key, and it is trimmed because padding may stand
    // before the colon. A model name that holds a colon itself stays whole.
    if (colon == std::string::npos || Trimmed(line.substr(0, colon)) != "model name") continue;
    const std::string model = Trimmed(line.substr(colon + 1));
    if (!model.empty()) return model;
  }
  return std::nullopt;
}

}  // namespace

MachineFacts ReadMachineFacts(const ReadSmallFile& read, int cpu_count, std::optional<int> pinned_cpu) {
  MachineFacts facts;
  facts.cpu_count = cpu_count;
  const int first = pinned_cpu.value_or(0);
  // The end is exclusive: pinned to CPU 3 the loop runs from 3 to 4 and reads one file. Unpinned
  // with an unknown count of 0 it reads none.
  const int end = pinned_cpu ? *pinned_cpu + 1 : cpu_count;
  for (int cpu = first; cpu < end; ++cpu) {
    // A CPU without a readable governor is skipped, so a place in the list is not a CPU number and
    // the list may be shorter than cpu_count.
    if (const std::optional<std::string> governor = read(GovernorPath(cpu))) {
      const std::string name = Trimmed(*governor);
      if (!name.empty()) facts.governors.push_back(name);
    }
  }
  if (const std::optional<std::string> loadavg = read("/proc/loadavg")) {
    std::istringstream in(*loadavg);
    double load = 0;
    // The extraction stops after the first number, the one-minute average: "0.52 0.58 0.59 1/467
    // 9023" gives 0.52. Text that does not start with a number leaves the load absent.
    if (in >> load && load >= 0) facts.load_average = load;
  }
  if (const std::optional<std::string> cpuinfo = read("/proc/cpuinfo")) facts.cpu_model = CpuModel(*cpuinfo);
  return facts;
}

MachineFacts CurrentMachineFacts(std::optional<int> pinned_cpu) {
  // The CPUs online (0 when unknown).
  const unsigned online = std::thread::hardware_concurrency();
  return ReadMachineFacts(ReadFromDisk, static_cast<int>(online), pinned_cpu);
}

std::vector<std::string> MachineWarnings(const MachineFacts& facts) {
  std::vector<std::string> warnings;
  std::vector<std::string> others;  // governors other than performance, each named once
  std::size_t slow_cpus = 0;
  for (const std::string& governor : facts.governors) {
    if (governor == "performance") continue;
    // Counts CPUs, whereas others holds names: powersave on three of four CPUs gives one name and
    // "3 of 4".
    ++slow_cpus;
    if (std::find(others.begin(), others.end(), governor) == others.end()) others.push_back(governor);
  }
  if (!others.empty()) {
    std::string names;
    for (const std::string& name : others) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    warnings.push_back("the CPU frequency governor is " + names + ", not \"performance\", on " +
                       std::to_string(slow_cpus) + " of " + std::to_string(facts.governors.size()) +
                       " CPUs: the clock speed, and the figure with it, will wander");
  }
  // On 8 CPUs the warning starts above 7.5, and 7.5 itself passes. An unknown count of 0 is left
  // out, as its limit of -0.5 would make any load look busy.
  if (facts.load_average && facts.cpu_count > 0 &&
      *facts.load_average > static_cast<double>(facts.cpu_count) - kBusyIdleCpus) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "load average %.2f on %d CPUs: other processes keep the CPUs busy, the figures will be low and "
                  "noisy",
                  *facts.load_average, facts.cpu_count);
    warnings.emplace_back(text);
  }
  return warnings;
}

}  // namespace vorlent
