// The verdict on one case from the runs of its scenario: ok, a failure with
// its first difference, or an error saying why the case could not run.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/check/check_cases.h"
#include "ground/child_process.h"

namespace vorlent {

// One run of a case's scenario, by one tracer ("" for the default).
struct TracerRun {
  std::string tracer;
  ChildRun child;
};

enum class Verdict { kOk, kUpdated, kFail, kError, kSkipped };

struct CaseResult {
  Verdict verdict = Verdict::kSkipped;
  std::string reason;                // after "NAME: " on the case's line; empty for ok
  std::vector<std::string> details;  // the differences (at most kListedDifferences) or the run's stderr
  double seconds = 0;                // the time its runs took
};

struct JudgeOptions {
  std::chrono::milliseconds timeout{0};  // the limit the runs had, for the reason
  bool update = false;                   // rewrite the expected files that differ
};

// The differences listed for one case.
inline constexpr std::size_t kListedDifferences = 20;

// Judges the case from its runs (one per tracer, in order; the first is the
// one the others must agree with), reading its expected files. With
// `update`, an expected file that differs or is missing is written from the
// runs, when they all ran and agree.
CaseResult JudgeCase(const CheckCase& c, const std::vector<TracerRun>& runs, const JudgeOptions& options);

// The line a case's result prints: "ok NAME", "FAIL NAME: ...", ...
std::string CaseLine(const std::string& name, const CaseResult& result);

}  // namespace vorlent
