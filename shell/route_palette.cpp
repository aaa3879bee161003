/*
 * Turns the byte codes of a route grid into colours. A caller scans the grid with
 * LargestRouteDistance, then passes that maximum with each cell's code to RouteCodeColour, which
 * gives the marker codes fixed colours and hands the rest to the gradient.
 */
#include "shell/route_palette.h"

#include <algorithm>
#include <array>

#include "ai/route_trace.h"

namespace vorlent {

namespace {

// Viridis, sampled at nine evenly spaced points: perceptually uniform and
// readable in grey and by most colour-blind viewers.
constexpr std::array<std::array<int, 3>, 9> kGradient{{{68, 1, 84},
                                                       {71, 44, 122},
                                                       {59, 82, 139},
                                                       {44, 113, 142},
                                                       {33, 145, 140},
                                                       {39, 173, 129},
                                                       {92, 200, 99},
                                                       {170, 220, 50},
                                                       {253, 231, 37}}};

}  // namespace

QColor RouteDistanceColour(int distance, int largest) {
  // A largest of 0 or 1 would make the divisor negative or 0, so the span falls back to 1.
  const double span = largest > 1 ? largest - 1 : 1;
  const double t = std::clamp((distance - 1) / span, 0.0, 1.0) * (kGradient.size() - 1);
  // At the far end t is 8; holding i at 7 makes f 1, which yields the last entry without reading
  // past it. With largest 17 and distance 2, t is 0.5 and the colour is (70, 23, 103).
  const auto i = std::min(static_cast<std::size_t>(t), kGradient.size() - 2);
  const double f = t - static_cast<double>(i);
  auto mix = [&](int k) {
    return static_cast<int>(kGradient[i][k] + (kGradient[i + 1][k] - kGradient[i][k]) * f + 0.5);
  };
  return QColor(mix(0), mix(1), mix(2));
}

QColor RouteCodeColour(std::uint8_t code, int largest) {
  switch (code) {
    case kGridWall: return kRouteWallColour;
    case kGridOpen: return kRouteUnreachedColour;
    case kGridTank: return kRouteTankColour;
    case kGridTarget: return kRouteTargetColour;
    default: return RouteDistanceColour(code, largest);
  }
}

int LargestRouteDistance(const ByteGrid& grid) {
  int largest = 0;
  for (std::int32_t c = 1; c <= grid.max_col(); ++c) {
    const std::uint8_t* column = grid.data() + static_cast<std::size_t>(c) * grid.stride();
    for (std::int32_t r = 1; r <= grid.max_row(); ++r) {
      const int code = column[r];
      // Marker codes are skipped, since they would stretch the gradient.
      if (IsGridDistance(code)) largest = std::max(largest, code);
    }
  }
  return largest;
}

}  // namespace vorlent
