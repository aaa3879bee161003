// Small arenas for test runs, drawn as in tests/support/ascii_map.h: a wall
// ring keeps the route wave from ever meeting the grid's edge.
#pragma once

#include "tests/support/ascii_map.h"

namespace vorlent::testing {

// 5 x 5.
inline const MapRows kRingMap{
    "#####", "#...#", "#...#", "#...#", "#####",
};

// 7 x 6, to tell a reload from the first load.
inline const MapRows kWideRingMap{
    "#######", "#.....#", "#.....#", "#.....#", "#.....#", "#######",
};

}  // namespace vorlent::testing
