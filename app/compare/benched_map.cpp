#include "app/compare/benched_map.h"

#include <memory>

#include "app/bench/figure_context.h"
#include "app/compare/figure_file.h"
#include "world/headless_platform.h"
#include "world/map_loader.h"

namespace vorlent {

std::string BenchedMapKey(const std::string& path) {
  auto world = std::make_unique<World>();
  HeadlessPlatform platform;
  if (!LoadMap(*world, platform, path)) return "";
  // The bench takes its digest right after the load, as here.
  const std::string digest = MapDigest(*world);
  return FigureMapKey(&path, world->MapWidth, world->MapHeight, &digest);
}

}  // namespace vorlent
