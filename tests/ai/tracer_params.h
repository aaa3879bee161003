// The tracers as test parameters: every one a user can pick, skipped where
// this CPU cannot run it.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ai/tracers.h"

namespace vorlent {

inline void PrintTo(const TracerEntry& tracer, std::ostream* os) { *os << tracer.name; }

namespace testing {

inline auto EveryTracer() { return ::testing::ValuesIn(Tracers().begin(), Tracers().end()); }
// Every tracer but the literal one, the reference the others are held to.
inline auto EveryTracerButTheReference() {
  std::vector<TracerEntry> tracers;
  for (const TracerEntry& tracer : Tracers()) {
    if (tracer.trace != &TraceRouteLiteral) tracers.push_back(tracer);
  }
  return ::testing::ValuesIn(tracers);
}
inline std::string TracerTestName(const ::testing::TestParamInfo<TracerEntry>& info) {
  return std::string(info.param.name);
}

}  // namespace testing

#define VORLENT_SKIP_UNLESS_RUNNABLE(tracer) \
  if (!(tracer).runnable()) GTEST_SKIP() << "this CPU cannot run " << (tracer).name

}  // namespace vorlent
