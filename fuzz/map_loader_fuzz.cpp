// The map loader on arbitrary bytes. Each input is written to a memory file
// and loaded over a world that already holds a small map, and the outcome is
// checked against a model of the format:
// - a failure shows exactly one box starting with "Error ", a success none;
// - a failure before the sizes changes nothing, a bad name keeps the old Map
//   with the new sizes, a loaded map holds exactly the file's tiles;
// - the loader's file descriptor is closed on every way out.
// A read past the end of the file must give a 0 tile and never the name's
// terminator, which the model checks; AddressSanitizer watches the memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/finding.h"
#include "fuzz/memory_file.h"
#include "tests/support/fake_platform.h"
#include "world/map_format.h"
#include "world/map_loader.h"

const char* const vorlent::fuzz::kTarget = "map_loader_fuzz";

namespace {

using vorlent::ErrorDescription;
using vorlent::ErrorNumber;
using vorlent::i16;
using vorlent::World;
using vorlent::fuzz::Check;
using vorlent::fuzz::Finding;
namespace format = vorlent::map_format;

// What a well-behaved loader makes of the bytes.
struct Expected {
  enum Outcome { kTooShortOrUnsigned, kBadName, kBadSize, kLoaded } outcome = kTooShortOrUnsigned;
  i16 width = 0;
  i16 height = 0;
  std::size_t tiles_at = 0;  // offset of the first tile byte
};

Expected Model(const std::uint8_t* data, std::size_t size) {
  Expected e;
  if (size < format::kMinFileBytes || data[0] != format::kSignature) return e;
  e.width = format::Int16At(data, format::kWidthAt);
  e.height = format::Int16At(data, format::kHeightAt);
  e.outcome = Expected::kBadName;
  // The end mark must be inside the name field and inside the file.
  for (std::size_t at = format::kNameAt; at < format::kNameAt + format::kMaxNameField && at < size; ++at) {
    if (data[at] != format::kNameEnd) continue;
    e.tiles_at = at + 1;
    e.outcome = e.width < 0 || e.height < 0 ? Expected::kBadSize : Expected::kLoaded;
    break;
  }
  return e;
}

// The lowest free descriptor: it moves only if something stayed open.
int LowestFreeFd() {
  const int fd = ::dup(STDERR_FILENO);
  if (fd < 0) Finding("dup failed");
  ::close(fd);
  return fd;
}

// The world the fuzz input is loaded over: a 2 x 3 map of tile 9.
void LoadPreviousMap(World& world) {
  world.MapWidth = 2;
  world.MapHeight = 3;
  world.Map.Recreate(2, 3);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 3; ++r) world.Map.Set(c, r, 9);
}

void CheckMapIs(const World& world, i16 width, i16 height, const std::uint8_t* tiles, std::size_t available) {
  Check(world.MapWidth == width && world.MapHeight == height, "sizes differ from the file");
  Check(world.Map.exists() && world.Map.max_col() == width && world.Map.max_row() == height,
        "Map ranges differ from the sizes");
  const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t filled = available < cells ? available : cells;
  const std::size_t h = static_cast<std::size_t>(height);
  // Every cell the file holds, then a few of those it does not reach.
  for (std::size_t k = 0; k < filled; ++k) {
    const auto col = static_cast<std::int32_t>(k / h + 1), row = static_cast<std::int32_t>(k % h + 1);
    Check(world.Map.Get(col, row) == tiles[k], "tile differs from the file");
  }
  for (std::size_t k = filled; k < cells && k < filled + 64; ++k) {
    const auto col = static_cast<std::int32_t>(k / h + 1), row = static_cast<std::int32_t>(k % h + 1);
    Check(world.Map.Get(col, row) == 0, "cell beyond the file is not 0");
  }
  if (cells > 0) Check(filled == cells || world.Map.Get(width, height) == 0, "last cell beyond the file is not 0");
  for (std::int32_t c = 0; c <= width && c < 64; ++c) Check(world.Map.Get(c, 0) == 0, "row 0 written");
  for (std::int32_t r = 0; r <= height && r < 64; ++r) Check(world.Map.Get(0, r) == 0, "column 0 written");
}

void LoadAndCheck(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const Expected e = Model(data, size);
  World world;
  LoadPreviousMap(world);
  vorlent::testing::FakePlatform platform;
  const int free_fd = LowestFreeFd();
  const bool ok = vorlent::LoadMap(world, platform, path);
  Check(LowestFreeFd() == free_fd, "the map file was left open");

  const std::string out_of_memory = std::string("Error ") + ErrorDescription(ErrorNumber::OutOfMemory);
  if (!ok && e.outcome == Expected::kLoaded && platform.boxes.size() == 1 && platform.boxes[0] == out_of_memory) {
    // A huge declared map may not fit: then Map is gone, nothing else.
    Check(!world.Map.exists(), "out of memory left a Map behind");
    return;
  }
  Check(ok == (e.outcome == Expected::kLoaded), "result differs from the format's rules");
  if (ok) {
    Check(platform.boxes.empty(), "a successful load showed a message box");
    CheckMapIs(world, e.width, e.height, data + e.tiles_at, size - e.tiles_at);
    return;
  }
  Check(platform.boxes.size() == 1, "a failed load did not show exactly one box");
  const std::string& box = platform.boxes[0];
  Check(box.rfind("Error ", 0) == 0, "the box does not start with \"Error \"");
  if (e.outcome == Expected::kBadSize) {
    Check(box.size() > 6, "a negative size gave no description");
  } else {
    Check(box == "Error ", "a format failure carried a description");
  }
  if (e.outcome == Expected::kTooShortOrUnsigned) {
    Check(world.MapWidth == 2 && world.MapHeight == 3, "an early failure changed the sizes");
  } else {
    Check(world.MapWidth == e.width && world.MapHeight == e.height, "sizes not kept from the file");
  }
  // Before Map is re-created a failure keeps the previous map whole.
  Check(world.Map.exists() && world.Map.max_col() == 2 && world.Map.max_row() == 3 && world.Map.Get(2, 3) == 9,
        "a failed load damaged the previous Map");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vorlent::fuzz::MemoryFile file("map_loader_fuzz");
  file.Write(data, size);
  LoadAndCheck(file.path(), data, size);
  return 0;
}
