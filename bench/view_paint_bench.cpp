// What one picture of the view costs on a 256 x 256 arena, with and without
// a tank's wave over it, at 10% (the flat picture: cells a few pixels wide)
// and at 41% (the detailed one), painted as the view paints: the painter's
// layers at scale 1 and the rest of the zoom in the transform, into at most
// 900 x 900 pixels (what a window shows of the picture at 41%). With "new",
// two frames with different waves take turns, as a playing view's pictures
// may; without, every picture shows one frame, as a paused view's do.
//   view_paint_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <array>
#include <string>
#include <vector>

#include "app/run/scenario_run.h"
#include "app/view/sandbox.h"
#include "shell/offscreen_gui.h"
#include "shell/world_painter.h"
#include "tests/support/ascii_map.h"

namespace vorlent {
namespace {

constexpr int kSide = 256;
constexpr i16 kWaveTank = 7;
constexpr int kShownPixels = 900;  // a side of the picture a window shows

// A ring of steel round open floor with stone pillars every few cells.
std::vector<std::string> ArenaRows() {
  std::vector<std::string> rows(kSide, std::string(kSide, '.'));
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) {
      const bool ring = r == 0 || c == 0 || r == kSide - 1 || c == kSide - 1;
      const bool pillar = r % 9 == 4 && c % 11 == 5 && (r * 7 + c * 3) % 5 != 0;
      if (ring)
        rows[r][c] = '@';
      else if (pillar)
        rows[r][c] = '#';
    }
  }
  return rows;
}

// The arena after `frames` frames of the sandbox, and one frame later.
const std::array<World, 2>& Frames() {
  static const std::array<World, 2> worlds = [] {
    World world;
    testing::DrawMapRows(world, ArenaRows());
    SetUpSandbox(world);
    const KeyScript none;
    ScriptPlatform platform(none);
    RunFrames(world, platform, 30);
    std::array<World, 2> pair{world, world};
    RunFrames(pair[1], platform, 1);
    // The sandbox's targets stand still, and so would the wave: the next
    // picture shows another one (tank 8's grid as tank 7's).
    pair[1].RouteTable(kWaveTank) = pair[1].RouteTable(kWaveTank + 1);
    return pair;
  }();
  return worlds;
}

void PaintView(benchmark::State& state) {
  EnsureGuiApplication();
  const double zoom = static_cast<double>(state.range(0)) / 100;
  const bool wave = state.range(1) != 0;
  const bool moving = state.range(2) != 0;  // a new frame (and wave) for every picture
  const std::array<World, 2>& worlds = Frames();
  WorldPictureOptions options;
  options.strip = false;
  options.route_tank = wave ? kWaveTank : 0;
  const QSize base = WorldPictureSize(worlds[0], options);
  // The part a window shows: at most about a screen's worth.
  QImage target(std::min(static_cast<int>(base.width() * zoom), kShownPixels),
                std::min(static_cast<int>(base.height() * zoom), kShownPixels), QImage::Format_RGB32);
  options.shown = target.rect();  // as the view tells the part in sight
  WorldPainter painter;
  // One copy of the map, as the view keeps it: a copied map is a new one to
  // the painter, which would draw its tiles again.
  World shown = worlds[0];
  std::size_t k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const World& next = worlds[moving ? k % 2 : 0];
    shown.TankTable = next.TankTable;
    shown.BulletTable = next.BulletTable;
    shown.RouteTable = next.RouteTable;
    state.ResumeTiming();
    QPainter p(&target);
    p.scale(zoom, zoom);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    options.frame = static_cast<std::int32_t>(k);
    painter.Paint(p, shown, options);
    p.end();
    benchmark::DoNotOptimize(target.constBits());
    ++k;
  }
  state.SetLabel(std::string(wave ? "wave of tank 7" : "no wave") +
                 (moving ? ", a new frame each picture" : ", one frame"));
}
BENCHMARK(PaintView)
    ->ArgNames({"zoom%", "wave", "new"})
    ->Args({10, 0, 1})
    ->Args({10, 1, 1})
    ->Args({10, 1, 0})
    ->Args({41, 0, 1})
    ->Args({41, 1, 1})
    ->Args({41, 1, 0})
    ->Args({400, 0, 1})
    ->Args({400, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlent
