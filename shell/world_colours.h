// The world painter's colours: tiles, tanks' teams, bullets, shared by the
// detailed and the flat picture.
#pragma once

#include <QColor>
#include <array>

namespace vorlent {

inline const QColor kFloor(222, 212, 186);
inline const QColor kFloorLine(206, 195, 166);  // the top and left pixel line of each cell
inline const QColor kStone(132, 126, 116);      // kStoneTile
inline const QColor kSteel(58, 62, 74);         // kHardWallTile
inline const QColor kMortar(150, 138, 122);     // the brick tiles, 5..7
inline const QColor kBrick(176, 82, 50);
inline const QColor kNoTile(0, 0, 0);  // a cell the map does not hold
inline const QColor kStrip(32, 32, 40);
inline const QColor kStripText(235, 235, 235);
inline const QColor kBarrel(36, 36, 36);
inline const QColor kBulletOne(255, 224, 48);
inline const QColor kBulletTwo(224, 48, 208);
inline const QColor kBulletOther(160, 160, 160);

// Twelve teams; team numbers beyond repeat. Team 0, the default, is grey.
inline constexpr std::array<std::array<int, 3>, 12> kTeams{{{128, 128, 128},
                                                            {31, 119, 180},
                                                            {255, 127, 14},
                                                            {44, 160, 44},
                                                            {214, 39, 40},
                                                            {148, 103, 189},
                                                            {140, 86, 75},
                                                            {227, 119, 194},
                                                            {188, 189, 34},
                                                            {23, 190, 207},
                                                            {57, 59, 121},
                                                            {0, 128, 128}}};

}  // namespace vorlent
