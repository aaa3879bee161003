// Which form each map size gets, with and without AVX2: the one place that
// decides, pinned for the sizes that matter.
#include <gtest/gtest.h>

#include <string>

#include "ai/tracers.h"
#include "tests/support/test_env.h"
#include "world/headless_platform.h"
#include "world/map_loader.h"

namespace vorlent {
namespace {

// Runs a table of map sizes through ChooseTraceForm, twice per size for the expected forms with
// and without AVX2, and twice more with the marked copy ruled out. A second test takes its size
// from the map file instead, so the table and the real map are pinned separately. The last test
// drives UseTracer, whose choice is state of the whole program, read back through TracerInUse; its
// steps build on one another and must keep their order. No route is traced here.
struct ChoiceCase {
  const char* label;
  // Tiles of the map; the grid adds a column 0 and a row 0. At 7 rows a column is 8 bits, so width
  // 191 gives 192 * 8 = 1536 bits, exactly 24 words of 64, and width 192 is the first past them.
  int width, height;
  TraceForm avx2, plain;
};

using F = TraceForm;

// clang-format off
constexpr ChoiceCase kChoices[] = {
    {"the default map",                 20, 15, F::kChessboard,  F::kPlainLanes},
    // Strips: columns of 8, 16 and 32 bits up to the widest map of 24 words.
    {"7 rows, few cells",                7,  7, F::kFrontier,    F::kFrontier},
    {"7 rows",                          31,  7, F::kAvx2Lanes,   F::kFrontier},
    {"7 rows, 8 words",                 63,  7, F::kAvx2Lanes,   F::kFrontier},
    {"7 rows, 24 words",               191,  7, F::kAvx2Lanes,   F::kFrontier},
    {"7 rows, past 24 words",          192,  7, F::kFrontier,    F::kFrontier},
    {"15 rows, 8 columns",               7, 15, F::kChessboard,  F::kFrontier},
    {"15 rows, 16 columns",             15, 15, F::kChessboard,  F::kPlainLanes},
    {"15 rows, the chessboard's widest", 31, 15, F::kChessboard, F::kPlainLanes},
    {"15 rows, past the chessboard",    32, 15, F::kAvx2Lanes,   F::kFrontier},
    {"15 rows, 24 words",               95, 15, F::kAvx2Lanes,   F::kFrontier},
    {"31 rows, 8 columns",               7, 31, F::kAvx2Lanes,   F::kPlainLanes},
    {"31 rows, 16 columns",             15, 31, F::kAvx2Lanes,   F::kPlainLanes},
    {"31 rows, past 8 words",           16, 31, F::kAvx2Lanes,   F::kFrontier},
    {"16 rows",                         15, 16, F::kChessboard,  F::kFrontier},
    {"16 rows, wider",                  27, 16, F::kChessboard,  F::kFrontier},
    {"16 rows, the chessboard's widest", 31, 16, F::kChessboard, F::kFrontier},
    {"16 rows, past the chessboard",    32, 16, F::kAvx2Bits,    F::kFrontier},
    {"3 rows",                          30,  3, F::kFrontier,    F::kFrontier},
    {"4 columns",                        4, 20, F::kFrontier,    F::kFrontier},
    {"8 x 8, fewer than 72 cells",       8,  8, F::kFrontier,    F::kFrontier},
    {"9 x 9",                            9,  9, F::kAvx2Bits,    F::kFrontier},
    // Arenas.
    {"16 x 16",                         16, 16, F::kChessboard,  F::kFrontier},
    {"32 x 32",                         32, 32, F::kAvx2Bits,    F::kFrontier},
    {"48 x 48",                         48, 48, F::kAvx2Columns, F::kFrontier},
    {"64 x 64",                         64, 64, F::kAvx2Columns, F::kFrontier},
    {"62 rows in registers",            23, 62, F::kAvx2Bits,    F::kFrontier},
    {"63 rows, a column of 64 bits",    20, 63, F::kAvx2Columns, F::kFrontier},
    {"31 rows beyond the registers",   100, 31, F::kFrontier,    F::kFrontier},
    {"32 rows beyond the registers",   100, 32, F::kAvx2Columns, F::kFrontier},
    {"65 rows",                         65, 65, F::kFrontier,    F::kFrontier},
    {"65 rows, narrow",                 10, 65, F::kFrontier,    F::kFrontier},
    {"256 x 256",                      256, 256, F::kFrontier,   F::kFrontier},
    // Tiny and broken sizes.
    {"no cells",                         0,  0, F::kFrontier,    F::kFrontier},
    {"one cell",                         1,  1, F::kFrontier,    F::kFrontier},
    {"negative width",                  -5, 15, F::kFrontier,    F::kFrontier},
    {"negative height",                 20, -1, F::kFrontier,    F::kFrontier},
};
// clang-format on

TEST(TraceChoice, FormOfEachMapSize) {
  for (const ChoiceCase& c : kChoices) {
    SCOPED_TRACE(::testing::Message() << c.label << ": " << c.width << " x " << c.height);
    // Compared by name so that a mismatch prints the form in words.
    EXPECT_EQ(TraceFormName(ChooseTraceForm(c.width, c.height, true)), TraceFormName(c.avx2));
    // At 15 rows a column is 16 bits: width 31 fills 32 * 16 = 512 bits, eight words, and still
    // gets the plain lanes, while width 32 needs 528 and falls to the frontier.
    EXPECT_EQ(TraceFormName(ChooseTraceForm(c.width, c.height, false)), TraceFormName(c.plain));
    // Without the marked copy only the frontier tracer raises where the
    // literal one does.
    EXPECT_EQ(ChooseTraceForm(c.width, c.height, true, false), F::kFrontier);
    // The last argument outweighs the size: 20 x 15, kPlainLanes just above, is kFrontier here.
    EXPECT_EQ(ChooseTraceForm(c.width, c.height, false, false), F::kFrontier);
  }
}

// The map the game ships, read from its file: the fastest form there.
TEST(TraceChoice, ShippedMapGetsTheChessboardOrThePlainLanes) {
  const std::string root = testing::SourceDir();
  // An empty root would turn the path below into "/maps/death.map" at the file system's root.
  ASSERT_FALSE(root.empty());
  World world;
  HeadlessPlatform platform;
  // Fatal, since after a failed load the sizes checked below would not be the map's.
  ASSERT_TRUE(LoadMap(world, platform, root + "/maps/death.map"));
  EXPECT_EQ(ChooseTraceForm(world.MapWidth, world.MapHeight, true), F::kChessboard);
  EXPECT_EQ(ChooseTraceForm(world.MapWidth, world.MapHeight, false), F::kPlainLanes);
}

// A name is taken or refused with the reason; a refused one leaves the
// tracer in use as it was.
TEST(UseTracer, TakesARunnableNameAndRefusesAnyOtherKeepingTheOneInUse) {
  std::string error;
  // A name other than "auto" goes in first, so the refusal below has a distinct choice to keep.
  ASSERT_TRUE(UseTracer("literal", error)) << error;
  EXPECT_EQ(TracerInUse(), "literal");
  EXPECT_FALSE(UseTracer("nope", error));
  // The whole text is pinned, so a tracer added to or dropped from the list changes this line too.
  EXPECT_EQ(error, "unknown tracer 'nope' (auto, literal, frontier, plain, avx2, gfni or avx512)");
  EXPECT_EQ(TracerInUse(), "literal");
  for (const std::string_view name : RunnableTracers()) {
    // The string still holds the refusal of "nope"; cleared, it shows that a taken name writes no
    // message.
    error.clear();
    EXPECT_TRUE(UseTracer(name, error)) << name;
    EXPECT_EQ(error, "") << name;
    EXPECT_EQ(TracerInUse(), name);
  }
  // The choice outlives the test, so it is put back for whatever runs next in the same process.
  EXPECT_TRUE(UseTracer("auto", error));
  // Reads back as "auto" itself, not as the tracer that it settles on.
  EXPECT_EQ(TracerInUse(), "auto");
}

}  // namespace
}  // namespace vorlent
