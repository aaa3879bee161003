// Small arenas for test runs, in the map text form: a wall ring keeps the
// route wave from ever meeting the grid's edge.
#pragma once

namespace vorlent::testing {

// 5 x 5.
inline const char* const kRingMap =
    "author \"t\"\n"
    "size 5 5\n"
    "tiles chars\n"
    "#####\n"
    "#...#\n"
    "#...#\n"
    "#...#\n"
    "#####\n";

// 7 x 6, to tell a reload from the first load.
inline const char* const kWideRingMap =
    "author \"t\"\n"
    "size 7 6\n"
    "tiles chars\n"
    "#######\n"
    "#.....#\n"
    "#.....#\n"
    "#.....#\n"
    "#.....#\n"
    "#######\n";

}  // namespace vorlent::testing
