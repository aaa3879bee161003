// Running a suite's cases in parallel child processes of this program
// (`ai_test run CASE.json`), each within its time limit, the results handed
// on in the cases' order whatever finishes first.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/check/case_verdict.h"
#include "app/check/check_cases.h"

namespace vorlent {

struct SuitePlan {
  std::string program;               // the program whose `run` runs the cases
  std::vector<std::string> tracers;  // one run per tracer; "" runs the default
  int jobs = 1;                      // runs at once
  JudgeOptions judge;
};

// The arguments of one run of `c` by `tracer`.
std::vector<std::string> RunArguments(const std::string& program, const CheckCase& c, const std::string& tracer);

// Runs every case and calls `report(k, result)` from the calling thread for
// case 0, 1, ... in turn, each as soon as it and those before it are
// judged. Once `stop` turns true no run starts and the running ones are
// ended; the cases they leave unfinished are reported skipped. Returns
// every case's result.
std::vector<CaseResult> RunSuite(const std::vector<CheckCase>& cases, const SuitePlan& plan,
                                 const std::atomic<bool>& stop,
                                 const std::function<void(std::size_t, const CaseResult&)>& report);

}  // namespace vorlent
