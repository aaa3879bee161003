/*
 * Checks the argument parsing of the trace command in-process, without starting the program.
 * ParseInt16 is tested alone on single numbers, then ParseTraceArgs on whole argument lists
 * through the Parse helper, which supplies the command name in front. Success is a filled
 * optional; a refusal is an empty one plus a single line of reason in the error string.
 */
#include "app/trace/trace_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlent {
namespace {

TEST(ParseInt16, AcceptsExactlySigned16BitDecimals) {
  struct Case {
    const char* text;
    std::optional<i16> value;
  };
  // An empty {} stands for a refusal. Both ends of the range are paired with the first value
  // beyond them, and "007" is 7 because leading zeros do not switch to octal.
  const Case cases[] = {
      {"0", 0},   {"-16", -16},  {"32767", 32767},    {"-32768", -32768},
      {"007", 7}, {"32768", {}}, {"-32769", {}},      {"1.5", {}},
      {"", {}},   {"x", {}},     {"+5", {}},          {" 5", {}},
      {"5 ", {}}, {"-", {}},     {"99999999999", {}}, {"0x10", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInt16(c.text), c.value) << '"' << c.text << '"';
}

// Takes the list by value, so putting "trace" at index 0 leaves the caller's list as it was.
std::optional<TraceArgs> Parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "trace");
  return ParseTraceArgs(static_cast<int>(args.size()), args.data(), error);
}

TEST(ParseTraceArgs, ReadsMapTankTargetAndPicture) {
  std::string error;
  // A value that starts with a dash is still read as the value of --tank, not as an option.
  auto a = Parse({"m.map", "--tank", "-16,-16"}, error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->map_path, "m.map");
  EXPECT_EQ(a->tank_x, -16);
  EXPECT_EQ(a->tank_y, -16);
  EXPECT_EQ(a->target.Col, 2);  // the default target
  EXPECT_EQ(a->target.Row, 2);
  EXPECT_TRUE(a->png_path.empty());

  // Covers the joined --name=value form, options ahead of the map, and both 16-bit limits for the
  // target.
  a = Parse({"--target=-32768,32767", "--png", "p.png", "--tank=1,2", "m.map"}, error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->target.Col, -32768);
  EXPECT_EQ(a->target.Row, 32767);
  EXPECT_EQ(a->tank_x, 1);
  EXPECT_EQ(a->tank_y, 2);
  EXPECT_EQ(a->png_path, "p.png");

  // After `--` a name starting with a dash is the map, not an option.
  a = Parse({"--tank", "3,4", "--", "-m.map"}, error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->map_path, "-m.map");
  EXPECT_EQ(a->tank_x, 3);
}

TEST(ParseTraceArgs, RefusesBadArgumentsWithOneLineReason) {
  // Repeating an option is refused even with an identical value, and "-m.map" without a preceding
  // `--` counts as an option.
  const std::vector<std::vector<const char*>> cases = {
      {},
      {"m.map"},
      {"--tank", "1,1"},
      {"m.map", "--tank"},
      {"m.map", "--tank", "32768,0"},
      {"m.map", "--tank", "0,-32769"},
      {"m.map", "--tank", "1.5,2"},
      {"m.map", "--tank", ","},
      {"m.map", "--tank", "1,"},
      {"m.map", "--tank", "x,1"},
      {"m.map", "--tank", "1,2,3"},
      {"m.map", "--tank", "1;2"},
      {"m.map", "--tank", "1, 2"},
      {"m.map", "--tank", "1,1", "--target", "2"},
      {"m.map", "--tank", "1,1", "--png="},
      {"m.map", "--tank", "1,1", "--speed", "3"},
      {"m.map", "--tank", "1,1", "-t"},
      {"m.map", "other.map", "--tank", "1,1"},
      {"m.map", "--tank", "1,1", "--tank", "1,1"},
      {"m.map", "--tank", "1,1", "--target", "2,2", "--target", "3,3"},
      {"m.map", "--tank", "1,1", "--png", "a.png", "--png=b.png"},
      {"--tank", "1,1", "-m.map"},
      {"--help"},
  };
  for (const auto& args : cases) {
    // Declared per case, so a reason left by an earlier refusal cannot satisfy the check for this
    // one.
    std::string error;
    std::string joined;
    for (const char* a : args) joined += std::string(a) + " ";
    EXPECT_FALSE(Parse(args, error)) << joined;
    EXPECT_FALSE(error.empty()) << joined;
    EXPECT_EQ(error.find('\n'), std::string::npos) << joined;
  }
}

}  // namespace
}  // namespace vorlent
