/*
 * Tests how the facts about a machine are read and when they lead to a warning, with the same
 * outcome on every machine. ReadMachineFacts gets its files through a function, so FakeFiles can
 * stand in for the real system; MachineWarnings gets facts written out by hand. A fact that cannot
 * be read stays empty and brings no warning.
 */
#include "app/bench/machine_check.h"

#include <gtest/gtest.h>

#include <map>

namespace vorlent {
namespace {

// A machine made of the files in `files`; any other path is missing.
ReadSmallFile FakeFiles(std::map<std::string, std::string> files) {
  // The closure owns the map, because the parameter is gone by the time the reader is called. A
  // missing file is nullopt, which differs from an empty one.
  return [files = std::move(files)](const std::string& path) -> std::optional<std::string> {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
}

std::string Governor(int cpu) {
  return "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/scaling_governor";
}

TEST(MachineCheck, ReadsEachCpusGovernorAndTheOneMinuteLoad) {
  // CPU 2 is left out on purpose, and blanks surround some values to show that they are trimmed.
  const ReadSmallFile read = FakeFiles({{Governor(0), "performance\n"},
                                        {Governor(1), "powersave\n"},
                                        {Governor(3), "  schedutil \n"},
                                        {"/proc/loadavg", "3.52 2.10 1.00 4/300 1234\n"},
                                        {"/proc/cpuinfo",
                                         "processor\t: 0\nvendor_id\t: X\nmodel name\t: Some CPU @ 3.0GHz \n"
                                         "\nprocessor\t: 1\nmodel name\t: Another\n"}});
  const MachineFacts all = ReadMachineFacts(read, 4, std::nullopt);
  EXPECT_EQ(all.cpu_count, 4);
  EXPECT_EQ(all.governors, (std::vector<std::string>{"performance", "powersave", "schedutil"})) << "cpu2 has none";
  EXPECT_DOUBLE_EQ(*all.load_average, 3.52);
  EXPECT_EQ(all.cpu_model, "Some CPU @ 3.0GHz") << "the first CPU's model, trimmed";
  const MachineFacts pinned = ReadMachineFacts(read, 4, 1);
  EXPECT_EQ(pinned.governors, (std::vector<std::string>{"powersave"})) << "only the CPU the bench runs on";
  // A load that is no number counts as unknown, just like a missing file.
  const MachineFacts bare = ReadMachineFacts(FakeFiles({{"/proc/loadavg", "garbage"}}), 2, std::nullopt);
  EXPECT_TRUE(bare.governors.empty());
  EXPECT_FALSE(bare.load_average);
  EXPECT_FALSE(bare.cpu_model);
}

TEST(MachineCheck, WarnsOfGovernorsAndBusyCpusOnly) {
  // The facts are the CPU count, governors, load and model. Load is judged against the CPU count
  // less a half: on 4 CPUs 3.6 warns and 3.5 does not, on 1 CPU 0.9 does.
  const struct {
    const char* what;
    MachineFacts facts;
    std::vector<std::string> says;  // one piece per warning, in order
  } cases[] = {
      {"fit", {4, {"performance", "performance"}, 0.3, std::nullopt}, {}},
      {"nothing exposed", {4, {}, std::nullopt, std::nullopt}, {}},
      {"powersave on one CPU",
       {2, {"performance", "powersave"}, 0.1, std::nullopt},
       {"\"powersave\", not \"performance\", on 1 of 2"}},
      {"two governors named once each",
       {3, {"powersave", "schedutil", "powersave"}, 0.0, std::nullopt},
       {"\"powersave\", \"schedutil\", not \"performance\", on 3 of 3"}},
      {"busy", {4, {"performance"}, 3.6, std::nullopt}, {"load average 3.60 on 4 CPUs"}},
      {"half a CPU idle is still fit", {4, {}, 3.5, std::nullopt}, {}},
      {"both", {1, {"ondemand"}, 0.9, std::nullopt}, {"\"ondemand\"", "load average 0.90 on 1 CPUs"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> warnings = MachineWarnings(c.facts);
    // An ASSERT, since the loop indexes says by the number of warnings.
    ASSERT_EQ(warnings.size(), c.says.size()) << c.what << ": " << ::testing::PrintToString(warnings);
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      EXPECT_NE(warnings[i].find(c.says[i]), std::string::npos) << c.what << ": " << warnings[i];
    }
  }
}

}  // namespace
}  // namespace vorlent
