// Loading a map file into Map, MapWidth and MapHeight.
#pragma once

#include <string>

#include "world/platform.h"
#include "world/world.h"

namespace vorlent {

// Loads the map file at `path` into the world. Yields once after every name
// byte and once before every tile byte. Every failure shows one message box
// "Error " + description and returns false; nothing is raised to the caller.
// The file is opened read-only and never created; only a regular file
// loads, and the open never waits (a FIFO is refused at once).
bool LoadMap(World& world, Platform& platform, const std::string& path);

}  // namespace vorlent
