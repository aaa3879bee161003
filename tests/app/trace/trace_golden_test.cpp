// Every golden trace case of the shared folder through the real ai_test,
// with every tracer this CPU runs: exit status, exact stdout, and the first
// words of the report on stderr.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/app/run_ai_test.h"
#include "tests/support/case_count.h"

namespace vorlent {
namespace {

namespace fs = std::filesystem;
using testing::ReadWhole;
using testing::RunAiTest;

// One case of the folder run with `--tracer tracer`.
void ExpectTraceCase(const fs::path& dir, const fs::path& file, const std::string& tracer) {
  const auto c = nlohmann::json::parse(std::ifstream(file));
  // A failed ASSERT returns from this helper only; the caller's loop goes on with the next case.
  ASSERT_EQ(c.at("kind"), "trace");
  std::vector<std::string> args = {
      "trace",  "--tracer",
      tracer,   (dir / c.at("map").get<std::string>()).string(),
      "--tank", std::to_string(c.at("tank")[0].get<int>()) + "," + std::to_string(c.at("tank")[1].get<int>())};
  // The "target" key must be present, since at() throws on a missing one; null means the option is
  // left out and the program's default applies.
  if (!c.at("target").is_null()) {
    args.push_back("--target");
    args.push_back(std::to_string(c.at("target")[0].get<int>()) + "," + std::to_string(c.at("target")[1].get<int>()));
  }
  const auto r = RunAiTest(args);
  EXPECT_EQ(r.status, c.at("exit").get<int>()) << r.err;
  if (c.contains("stdout")) {
    // Comparing inside EXPECT_TRUE keeps a mismatch to a short message instead of printing both
    // texts in full.
    EXPECT_TRUE(r.out == ReadWhole((dir / c.at("stdout").get<std::string>()).string())) << "stdout differs";
  }
  if (c.contains("error") && !c.at("error").is_null()) {
    // The colon after the number makes the match exact: "Error 9: " does not accept a report that
    // starts with "Error 91: ".
    EXPECT_EQ(r.err.rfind("Error " + std::to_string(c.at("error").get<int>()) + ": ", 0), 0u) << r.err;
  }
  if (c.at("exit") == 1) {
    EXPECT_EQ(r.err.rfind("Error", 0), 0u) << r.err;
  }
}

TEST(TraceGolden, EveryTraceCaseMatchesWithEveryTracer) {
  const fs::path dir = VORLENT_GOLDEN_DIR;
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no golden folder at " << dir;
  std::vector<fs::path> cases;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("trace-", 0) == 0 && name.size() > 10 && name.substr(name.size() - 10) == ".case.json") {
      cases.push_back(entry.path());
    }
  }
  std::sort(cases.begin(), cases.end());
  ASSERT_FALSE(cases.empty());
  const std::vector<std::string> tracers = testing::TracersThisCpuRuns();
  ASSERT_GE(tracers.size(), 4u);
  // With a case divisor D (the sanitizer and emulated runs) every case
  // runs with the tracer the CPU picks and each other tracer takes every
  // D-th case, from an offset of its own, so that each case still meets
  // more than one form.
  const std::size_t divisor = static_cast<std::size_t>(testing::CaseDivisor());
  for (std::size_t t = 0; t < tracers.size(); ++t) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      if (t > 0 && i % divisor != t % divisor) continue;
      SCOPED_TRACE(cases[i].filename().string() + " --tracer " + tracers[t]);
      ExpectTraceCase(dir, cases[i], tracers[t]);
    }
  }
}

}  // namespace
}  // namespace vorlent
