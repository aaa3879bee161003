// What the detailed and the flat picture of the world painter share: the
// strip, the wave's marks, and which tank records are drawn at all.
#pragma once

#include <QPointF>
#include <string>

#include "shell/world_painter.h"

namespace vorlent {

// A record no one set up (a scenario's tank that it does not name) stands
// dead at (0, 0) until its first frame: nothing to show.
bool NeverSetUp(const Tank& t);
// The strip below the world area, `width` game pixels wide, in game pixels.
void DrawStrip(QPainter& p, const World& world, const WorldPictureOptions& options, int width);
// The wave's target or the tank's cell: a ring of `radius` around `centre`,
// light or blue on a dark edge, so that it shows over tanks and any floor.
// The pens are in screen pixels and keep their width at every zoom.
void DrawWaveMark(QPainter& p, QPointF centre, double radius, bool target);
// The rings of the target and the tank's cell found in `codes` (the grid's
// cells, columns first), `radius` game pixels each.
void DrawWaveMarks(QPainter& p, const World& world, const std::string& codes, double radius);

}  // namespace vorlent
