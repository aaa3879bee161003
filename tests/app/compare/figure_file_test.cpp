#include "app/compare/figure_file.h"

#include <gtest/gtest.h>

#include "tests/app/compare/figure_lines.h"

namespace vorlent {
namespace {

using testing::BenchJsonLines;

FigureFile Parsed(const std::string& text) {
  FigureFile file;
  std::string error;
  EXPECT_TRUE(ParseFigureFile("f.jsonl", text, file, error)) << error;
  return file;
}

TEST(FigureFile, BenchRunsLeaveOutTheWarmUpAndPoolByMapSize) {
  const FigureFile file =
      Parsed(BenchJsonLines({5, 100, 101}) + "\n" + BenchJsonLines({7, 8}, 40, 30) + BenchJsonLines({6, 102, 103}));
  ASSERT_EQ(file.maps.size(), 2u);
  EXPECT_EQ(file.maps[0].key, "20x15");
  EXPECT_EQ(file.maps[0].figures, (std::vector<double>{100, 101, 102, 103}));
  EXPECT_EQ(file.maps[1].key, "40x30");
  EXPECT_EQ(file.maps[1].figures, (std::vector<double>{8}));
}

TEST(FigureFile, TheSummaryTellsTheWarmUpAndAMapPathJoinsTheKey) {
  const FigureFile file = Parsed(
      "{\"second\": 1, \"frames\": 9}\n{\"second\": 2, \"frames\": 10}\n{\"second\": 3, \"frames\": 11}\n"
      "{\"frames\":30,\"seconds\":3,\"map\":{\"width\":4,\"height\":3,\"path\":\"maps/a.map\"},\"warmup\":2}\n"
      "{\"second\": 1, \"frames\": 9}\n{\"second\": 2, \"frames\": 10}\n"
      "{\"frames\":19,\"seconds\":2,\"map\":{\"width\":4,\"height\":3}}\r\n");  // an older summary: 1 second left out
  ASSERT_EQ(file.maps.size(), 2u);
  EXPECT_EQ(file.maps[0].key, "maps/a.map 4x3");
  EXPECT_EQ(file.maps[0].figures, (std::vector<double>{11}));
  EXPECT_EQ(file.maps[1].key, "4x3");
  EXPECT_EQ(file.maps[1].figures, (std::vector<double>{10}));
}

TEST(FigureFile, SweepObjectsBringTheirFiguresAndFailedMapsAreSkipped) {
  const FigureFile file = Parsed(
      "{\"map\": \"maps/a.map\", \"width\": 4, \"height\": 3, \"openCells\": 5, \"median\": 10, \"frameNs\": 1, "
      "\"traceNs\": 1, \"nsPerReachedCell\": 1, \"figures\": [9, 10, 11.5], \"warmup\": 1}\n"
      "{\"map\": \"maps/b.map\", \"width\": 4, \"height\": 3, \"error\": \"Error 9\"}\n"
      "{\"map\": \"maps/c.map\", \"width\": 2, \"height\": 2, \"figures\": [3, 4]}\n");
  ASSERT_EQ(file.maps.size(), 2u);
  EXPECT_EQ(file.maps[0].key, "maps/a.map 4x3");
  EXPECT_EQ(file.maps[0].figures, (std::vector<double>{10, 11.5}));
  EXPECT_EQ(file.maps[1].key, "maps/c.map 2x2");
  EXPECT_EQ(file.maps[1].figures, (std::vector<double>{3, 4}));
  ASSERT_EQ(file.notes.size(), 1u);
  EXPECT_EQ(file.notes[0], "f.jsonl:2: map maps/b.map failed in the sweep");
}

TEST(FigureFile, RefusesMalformedAndEmptyInputNamingTheLine) {
  const std::string run = BenchJsonLines({5, 100, 101});  // lines 1-3 figures, 4 the summary
  const struct {
    const char* what;
    std::string text;
    std::string error;
  } cases[] = {
      {"empty", "", "f.jsonl: holds no bench --json or sweep --json output"},
      {"only blank lines", "\n  \n", "f.jsonl: holds no bench --json or sweep --json output"},
      {"a broken line", run + "{\"second\": 1, \"fra", "f.jsonl:5: not JSON"},
      {"plain text", "100\n", "f.jsonl:1: not a JSON object"},
      {"an array", "[1, 2]\n", "f.jsonl:1: not a JSON object"},
      {"an unknown object", run + "{\"x\": 1}\n",
       "f.jsonl:5: neither a bench figure, a bench summary nor a sweep object"},
      {"seconds out of order", "{\"second\": 2, \"frames\": 5}\n", "f.jsonl:1: \"second\" must count"},
      {"negative frames", "{\"second\": 1, \"frames\": -5}\n", "f.jsonl:1: \"frames\" must be"},
      {"frames as text", "{\"second\": 1, \"frames\": \"5\"}\n", "f.jsonl:1: \"frames\" must be"},
      {"no summary after the figures", run + "\n{\"second\": 1, \"frames\": 5}\n{\"second\": 2, \"frames\": 5}\n",
       "f.jsonl:6: the figures from here on have no summary"},
      {"summary miscounts",
       "{\"second\": 1, \"frames\": 5}\n{\"frames\":5,\"seconds\":2,\"map\":{\"width\":1,\"height\":1}}\n",
       "f.jsonl:2: the summary's \"seconds\" must be the 1 figure lines"},
      {"summary without a size", "{\"frames\":0,\"seconds\":0,\"map\":{\"width\":1}}\n",
       "f.jsonl:1: the summary's \"map\""},
      {"warm-up beyond the run",
       "{\"second\": 1, \"frames\": 5}\n{\"seconds\":1,\"map\":{\"width\":1,\"height\":1},\"warmup\":2}\n",
       "f.jsonl:2: \"warmup\" must be"},
      {"sweep without figures", "{\"map\": \"a.map\", \"width\": 4, \"height\": 3, \"median\": 10}\n",
       "f.jsonl:1: the sweep object has no \"figures\""},
      {"sweep figure not a number", "{\"map\": \"a.map\", \"width\": 4, \"height\": 3, \"figures\": [1, null]}\n",
       "f.jsonl:1: \"figures\" must hold"},
      {"sweep without a size", "{\"map\": \"a.map\", \"figures\": [1]}\n", "f.jsonl:1: the sweep object needs"},
  };
  for (const auto& c : cases) {
    FigureFile file;
    std::string error;
    EXPECT_FALSE(ParseFigureFile("f.jsonl", c.text, file, error)) << c.what;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace vorlent
