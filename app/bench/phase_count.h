// The instructions of each phase of a frame, read from callgrind's output
// file. FrameStep calls one function per phase; a phase's cost is the
// inclusive cost of every call into its function from outside it. A build
// whose frame step has them inlined names no such calls: it gives the
// frame's total only.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>

#include "sim/frame_phases.h"

namespace vorlent {

// The phases that are functions of their own: keys, upkeep, bullets,
// routes. The rest of a frame (the loop's count, the yield, the platform of
// the run) is its kYield.
inline constexpr int kCalledPhaseCount = static_cast<int>(FramePhase::kRoutes) + 1;
inline constexpr std::array<const char*, kCalledPhaseCount> kPhaseFunctions = {
    "vorlent::PollKeys", "vorlent::TankUpkeep", "vorlent::ProcessBullets", "vorlent::TraceRoutes"};

using CalledPhaseCosts = std::array<std::int64_t, kCalledPhaseCount>;

// The inclusive instructions ("Ir") of each phase function in a callgrind
// output file; nothing when the file is not one or a phase function is
// never called in it.
std::optional<CalledPhaseCosts> PhaseCallCosts(std::istream& callgrind_out);

}  // namespace vorlent
