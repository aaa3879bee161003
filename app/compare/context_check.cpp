/*
 * Compares the recorded contexts of two sides and returns one sentence for each way in which they
 * differ. ContextDifferences goes through CPUs, governors, build types, tracers, commits and loads
 * in turn, and leaves a check out when either side has nothing recorded for it. Name lists are
 * compared by SameNames and put into the text by Quoted. The sentences come in the order of the
 * checks, and no state is kept between calls.
 */
#include "app/compare/context_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vorlent {

namespace {

// Takes copies, so that sorting leaves the callers' lists in the order they are printed in. Runs
// that name "a", "b" on one side and "b", "a" on the other agree.
bool SameNames(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

std::string Quoted(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "\"" : ", \"") + name + "\"";
  return text;
}

}  // namespace

std::vector<std::string> ContextDifferences(const RunContexts& old_side, const RunContexts& new_side) {
  std::vector<std::string> differences;
  if (!old_side.cpus.empty() && !new_side.cpus.empty() && !SameNames(old_side.cpus, new_side.cpus)) {
    differences.push_back("OLD ran on " + Quoted(old_side.cpus) + ", NEW on " + Quoted(new_side.cpus) +
                          ": another CPU gives other figures");
  }
  if (!old_side.governors.empty() && !new_side.governors.empty() &&
      !SameNames(old_side.governors, new_side.governors)) {
    differences.push_back("the CPU frequency governor was " + Quoted(old_side.governors) + " for OLD and " +
                          Quoted(new_side.governors) + " for NEW");
  }
  if (!old_side.build_types.empty() && !new_side.build_types.empty() &&
      !SameNames(old_side.build_types, new_side.build_types)) {
    differences.push_back("OLD was built as " + Quoted(old_side.build_types) + ", NEW as " +
                          Quoted(new_side.build_types) + ": another build type gives other figures");
  }
  if (!old_side.tracers.empty() && !new_side.tracers.empty() && !SameNames(old_side.tracers, new_side.tracers)) {
    differences.push_back("OLD ran the tracer " + Quoted(old_side.tracers) + ", NEW " + Quoted(new_side.tracers) +
                          ": the route tracer sets most of a frame's cost");
  }
  const auto dirty = [](const std::vector<std::string>& commits) {
    return std::any_of(commits.begin(), commits.end(), [](const std::string& c) { return c.ends_with("-dirty"); });
  };
  // Two different commits alone give no sentence; a "-dirty" ending must be found on exactly one
  // side. Inside the block a false old_dirty therefore means that NEW is the dirty one.
  if (!old_side.commits.empty() && !new_side.commits.empty() && dirty(old_side.commits) != dirty(new_side.commits)) {
    const bool old_dirty = dirty(old_side.commits);
    differences.push_back(std::string(old_dirty ? "OLD" : "NEW") + " was built from " +
                          Quoted(old_dirty ? old_side.commits : new_side.commits) + " with changes not committed, " +
                          (old_dirty ? "NEW" : "OLD") + " from " +
                          Quoted(old_dirty ? new_side.commits : old_side.commits) +
                          ": what was measured is not all in a commit");
  }
  // The bound itself counts: highs of 0.5 and 1.5 are reported, 0.5 and 1.25 are not.
  if (old_side.load_high && new_side.load_high &&
      std::fabs(*old_side.load_high - *new_side.load_high) >= kLoadDifference) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "the load average at the start was up to %.2f for OLD and %.2f for NEW: the busier side's "
                  "figures run low",
                  *old_side.load_high, *new_side.load_high);
    differences.emplace_back(text);
  }
  return differences;
}

}  // namespace vorlent
