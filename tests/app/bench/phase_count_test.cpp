#include "app/bench/phase_count.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorlent {
namespace {

std::optional<CalledPhaseCosts> CostsOf(const std::string& text) {
  std::istringstream in(text);
  return PhaseCallCosts(in);
}

// What callgrind writes of a frame step calling the four phases: names are
// compressed to "(ID)" after their first mention, fn and cfn share them.
const char* const kHeader = "# callgrind format\nversion: 1\npositions: line\nevents: Ir\nsummary: 5000\n\n";
const char* const kFrame =
    "fl=(1) frame_step.cpp\n"
    "fn=(10) vorlent::FrameStep(vorlent::World&, vorlent::Platform&)\n"
    "5 3\n"
    "cfn=(11) vorlent::PollKeys(vorlent::World&, vorlent::Platform&)\n"
    "calls=2 40\n"
    "6 100\n"
    "cfn=(12) vorlent::TankUpkeep(vorlent::World&)\n"
    "calls=2 60\n"
    "+1 20\n"
    "cfl=(2) bullets.cpp\n"
    "cfn=(13) vorlent::ProcessBullets(vorlent::World&)\n"
    "calls=2 10\n"
    "* 30\n"
    "cfn=(14) vorlent::TraceRoutes(vorlent::World&, vorlent::Platform&)\n"
    "calls=2 80\n"
    "+1 4000\n"
    "\n"
    "fn=(11)\n"
    "41 90\n";

TEST(PhaseCount, InclusiveCostOfEachPhaseFunction) {
  const auto costs = CostsOf(std::string(kHeader) + kFrame);
  ASSERT_TRUE(costs.has_value());
  EXPECT_EQ(*costs, (CalledPhaseCosts{100, 20, 30, 4000}));
}

TEST(PhaseCount, CallsFromElsewhereAddUpButNotAPhaseCallingItself) {
  // A second caller, a clone GCC made of TraceRoutes called from it, and a
  // recursion: only the calls from outside the function count, once.
  const std::string more =
      "fn=(20) vorlent::RunFrames(vorlent::World&)\n"
      "cfn=(12)\n"
      "calls=1 60\n"
      "9 7\n"
      "fn=(14)\n"
      "cfn=(15) vorlent::TraceRoutes(vorlent::World&, vorlent::Platform&) [clone .isra.0]\n"
      "calls=2 1\n"
      "81 3900\n"
      "fn=(15)\n"
      "cfn=(15)\n"
      "calls=1 1\n"
      "2 50\n"
      // A function of a longer name is another function.
      "fn=(10)\n"
      "cfn=(16) vorlent::TraceRoutesAvx2(vorlent::World&, short, short)\n"
      "calls=2 1\n"
      "7 500\n";
  const auto costs = CostsOf(std::string(kHeader) + kFrame + more);
  ASSERT_TRUE(costs.has_value());
  EXPECT_EQ(*costs, (CalledPhaseCosts{100, 27, 30, 4000}));
}

TEST(PhaseCount, CostsStandAfterEveryPositionAndAtTheEventIr) {
  std::string text = kFrame;
  // "positions: instr line" puts an address before each line number.
  for (const char* from : {"6 100", "+1 20", "* 30", "+1 4000"}) {
    const std::size_t at = text.find(from);
    text.insert(at, "0x10 ");
  }
  const auto costs = CostsOf("# callgrind format\npositions: instr line\nevents: Ir Dr\n\n" + text);
  ASSERT_TRUE(costs.has_value());
  EXPECT_EQ(*costs, (CalledPhaseCosts{100, 20, 30, 4000}));
}

TEST(PhaseCount, NothingWhereAPhaseIsNeverCalledOrTheFileIsNoCount) {
  // A frame step with PollKeys inlined, as older builds have it.
  std::string inlined = std::string(kHeader) + kFrame;
  const std::size_t at = inlined.find("cfn=(11)");
  inlined.erase(at, inlined.find("cfn=(12)") - at);
  EXPECT_FALSE(CostsOf(inlined).has_value());
  EXPECT_FALSE(CostsOf(kFrame).has_value()) << "no events line: not callgrind's output";
  EXPECT_FALSE(CostsOf("").has_value());
}

}  // namespace
}  // namespace vorlent
