// The phases of a frame, their names, and the two ways to observe them. A
// frame is watched by passing an observer to FrameStep or GameLoop: the
// plain forms pass NoFrameObserver, whose calls compile to nothing, and a
// caller that decides at run time (the bench's --phases) passes a
// FrameObserver and pays one virtual call per phase.
#pragma once

#include <array>

namespace vorlent {

// In the order a frame runs them; kYield is the loop's count and yield.
enum class FramePhase { kKeys, kUpkeep, kBullets, kRoutes, kYield };
inline constexpr int kFramePhaseCount = 5;
inline constexpr std::array<const char*, kFramePhaseCount> kFramePhaseNames = {"keys", "upkeep", "bullets", "routes",
                                                                               "yield"};

// Sees nothing: the plain frame.
struct NoFrameObserver {
  void PhaseDone(FramePhase /*phase*/) {}
};

// Told the end of each phase, in frame order, as it happens.
struct FrameObserver {
  virtual ~FrameObserver() = default;
  virtual void PhaseDone(FramePhase phase) = 0;
};

}  // namespace vorlent
