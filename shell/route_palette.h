// The colours of a route grid's codes, shared by the trace picture and the
// world painter's route overlay so that both read the same way.
#pragma once

#include <QColor>
#include <cstdint>

#include "world/byte_grid.h"

namespace vorlent {

inline const QColor kRouteBorderColour(96, 96, 112);  // column 0 and row 0
inline const QColor kRouteWallColour(40, 40, 48);
inline const QColor kRouteUnreachedColour(214, 214, 214);
inline const QColor kRouteTargetColour(255, 255, 255);
inline const QColor kRouteTankColour(0, 0, 255);  // apart from every team colour

// Colour of wave distance 1..largest on a perceptually uniform gradient that
// spans the distances the grid holds, so that a small map's few steps stay
// apart.
QColor RouteDistanceColour(int distance, int largest);
// Colour of a grid code inside the map (columns and rows from 1): wall, not
// reached, the tank's cell, the target, or a distance.
QColor RouteCodeColour(std::uint8_t code, int largest);
// The largest wave distance in columns and rows 1.. of the grid (0 when the
// wave reached no cell). The grid must exist.
int LargestRouteDistance(const ByteGrid& grid);

}  // namespace vorlent
