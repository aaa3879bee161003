/*
 * Gives ParseFigureFile hand-written JSON lines and checks the maps, figures, contexts, notes and
 * errors that come back. Input has two shapes: a bench run, whose per-second lines come before the
 * summary that names the map and the warm-up, and a sweep object that carries its map and figures
 * on one line. Figures whose maps give the same key are pooled in one entry, in the order read.
 * Small builders make the text, Parsed runs the parser where success is expected, and the last
 * test calls it directly to look at the errors.
 */
#include "app/compare/figure_file.h"

#include <gtest/gtest.h>

#include "tests/app/compare/figure_lines.h"

namespace vorlent {
namespace {

using testing::BenchJsonLines;

// Uses EXPECT_TRUE because ASSERT_TRUE cannot stand in a function that returns a value. A refused
// text is reported but the test goes on, so callers check maps.size() with ASSERT_EQ before they
// index.
FigureFile Parsed(const std::string& text) {
  FigureFile file;
  std::string error;
  EXPECT_TRUE(ParseFigureFile("f.jsonl", text, file, error)) << error;
  return file;
}

TEST(FigureFile, BenchRunsLeaveOutTheWarmUpAndPoolByMapSize) {
  // Three runs with a warm-up of 1 each and a blank line after the first. The 20x15 runs lose 5
  // and 6 and pool to 100, 101, 102, 103; the 40x30 run between them loses 7 and keeps 8. Entries
  // stand in the order their maps first appear.
  const FigureFile file =
      Parsed(BenchJsonLines({5, 100, 101}) + "\n" + BenchJsonLines({7, 8}, 40, 30) + BenchJsonLines({6, 102, 103}));
  ASSERT_EQ(file.maps.size(), 2u);
  EXPECT_EQ(file.maps[0].key, "20x15");
  EXPECT_EQ(file.maps[0].figures, (std::vector<double>{100, 101, 102, 103}));
  EXPECT_EQ(file.maps[1].key, "40x30");
  EXPECT_EQ(file.maps[1].figures, (std::vector<double>{8}));
}

TEST(FigureFile, TheSummaryTellsTheWarmUpAndAMapPathJoinsTheKey) {
  // The first summary's warm-up of 2 drops 9 and 10 and leaves 11; the second names no warm-up, so
  // 9 goes and 10 stays. Its map has no path either, so the key is the size alone and the runs
  // stay apart. The last line ends in CR LF, which must not break the JSON.
  const FigureFile file = Parsed(
      "{\"second\": 1, \"frames\": 9}\n{\"second\": 2, \"frames\": 10}\n{\"second\": 3, \"frames\": 11}\n"
      "{\"frames\":30,\"seconds\":3,\"map\":{\"width\":4,\"height\":3,\"path\":\"maps/a.map\"},\"warmup\":2}\n"
      "{\"second\": 1, \"frames\": 9}\n{\"second\": 2, \"frames\": 10}\n"
      "{\"frames\":19,\"seconds\":2,\"map\":{\"width\":4,\"height\":3}}\r\n");  // an older summary: 1 second left out
  ASSERT_EQ(file.maps.size(), 2u);
  EXPECT_EQ(file.maps[0].key, "a.map 4x3") << "the path's base name";
  EXPECT_EQ(file.maps[0].figures, (std::vector<double>{11}));
  EXPECT_EQ(file.maps[1].key, "4x3");
  EXPECT_EQ(file.maps[1].figures, (std::vector<double>{10}));
}

TEST(FigureFile, SweepObjectsBringTheirFiguresAndFailedMapsAreSkipped) {
  // A sweep object with "warmup" 1 loses its first figure, 9. The last object has no "warmup" and
  // keeps both 3 and 4, unlike a bench summary without one, which still drops a second.
  const FigureFile file = Parsed(
      "{\"map\": \"maps/a.map\", \"width\": 4, \"height\": 3, \"openCells\": 5, \"median\": 10, \"frameNs\": 1, "
      "\"traceNs\": 1, \"nsPerReachedCell\": 1, \"figures\": [9, 10, 11], \"warmup\": 1}\n"
      "{\"map\": \"maps/b.map\", \"width\": 4, \"height\": 3, \"error\": \"Error 9\"}\n"
      "{\"map\": \"maps/c.map\", \"width\": 2, \"height\": 2, \"figures\": [3, 4]}\n");
  ASSERT_EQ(file.maps.size(), 2u);
  EXPECT_EQ(file.maps[0].key, "a.map 4x3");
  EXPECT_EQ(file.maps[0].figures, (std::vector<double>{10, 11}));
  EXPECT_EQ(file.maps[1].key, "c.map 2x2");
  EXPECT_EQ(file.maps[1].figures, (std::vector<double>{3, 4}));
  ASSERT_EQ(file.notes.size(), 1u);
  EXPECT_EQ(file.notes[0], "f.jsonl:2: map maps/b.map failed in the sweep");
}

// A bench summary as the bench writes it now: "seconds" the measured wall
// time, the map with its path and digest.
std::string Summary(const std::string& seconds, const std::string& path, const std::string& digest, int warmup = 1) {
  // The seconds come as text so that a case can choose between "3" and "3.0". "frames" is a fixed
  // 30 that does not match the figures written before it; the parser accepts that. The closing
  // "}\n" matters to the context test, which inserts just before it.
  return "{\"frames\":30,\"seconds\":" + seconds + ",\"map\":{\"width\":4,\"height\":3,\"path\":\"" + path +
         "\",\"digest\":\"" + digest + "\"},\"warmup\":" + std::to_string(warmup) + "}\n";
}

// Second i has i frames, so the figures left over tell which seconds were kept: Figures(3) with a
// warm-up of 1 gives 2 and 3. A count of 0 gives an empty text.
std::string Figures(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += "{\"second\": " + std::to_string(i) + ", \"frames\": " + std::to_string(i) + "}\n";
  return text;
}

TEST(FigureFile, RunsEndedByTheirLimitOrAnInterruptAreRead) {
  // The wall time may run past the number of figure lines: 8 figures go with 8.0 up to 10.0
  // seconds. The refusal test below holds the other side, where 1 figure with 3.1 seconds and 3
  // figures with 2.5 are turned down.
  const struct {
    const char* what;
    int figures;
    const char* seconds;
  } cases[] = {
      {"ended by --seconds", 8, "8.0"},
      {"interrupted late in a second", 8, "8.9"},
      {"interrupted as a second ended", 8, "9.0"},
      {"a frame outlasting the last tick", 8, "10.0"},
      {"interrupted before the first figure", 0, "0.4"},
      {"an older whole number", 3, "3"},
  };
  // The run without figures needs a warm-up of 0, since a warm-up longer than the run is refused.
  // Its map is still listed, with no figures.
  for (const auto& c : cases) {
    const FigureFile file =
        Parsed(Figures(c.figures) + Summary(c.seconds, "maps/a.map", "0123abcd", c.figures > 0 ? 1 : 0));
    ASSERT_EQ(file.maps.size(), 1u) << c.what;
    EXPECT_EQ(file.maps[0].figures.size(), c.figures > 0 ? static_cast<std::size_t>(c.figures - 1) : 0u) << c.what;
  }
}

TEST(FigureFile, AMapIsItsBaseNameSizeAndDigestWhateverThePath) {
  // The runs of Figures(3) give 2, 3 each after the warm-up. The first two differ in folder alone
  // and share an entry, to which the sweep adds 1, 7 whole, as it names no warm-up. The third has
  // another digest and so an entry of its own.
  const FigureFile file = Parsed(Figures(3) + Summary("3.0", "maps/a.map", "0123abcd") + Figures(3) +
                                 Summary("3.0", "/home/me/game/maps/a.map", "0123abcd") + Figures(3) +
                                 Summary("3.0", "other/a.map", "ffff0000") +
                                 "{\"map\": \"/abs/maps/a.map\", \"width\": 4, \"height\": 3, \"digest\": "
                                 "\"0123abcd\", \"figures\": [1, 7]}\n");
  ASSERT_EQ(file.maps.size(), 2u);
  EXPECT_EQ(file.maps[0].key, "a.map 4x3 0123abcd");
  EXPECT_EQ(file.maps[0].figures, (std::vector<double>{2, 3, 2, 3, 1, 7})) << "two paths and a sweep, one map";
  EXPECT_EQ(file.maps[1].key, "a.map 4x3 ffff0000") << "other tiles of the same size and name";
  // Find wants the whole key and points into maps itself, not at a copy. Name and size without the
  // digest find nothing.
  EXPECT_EQ(file.Find("a.map 4x3 ffff0000"), &file.maps[1]);
  EXPECT_EQ(file.Find("a.map 4x3"), nullptr);
}

TEST(FigureFile, ContextsOfTheRunsPoolPerMap) {
  const std::string context1 = ",\"context\":{\"cpu\":\"A\",\"governor\":null,\"load\":0.5}";
  const std::string context2 = ",\"context\":{\"cpu\":\"B\",\"governor\":\"powersave\",\"load\":2.25}";
  // The copy is made before either insert, so each summary gets one context. Inserting at size() -
  // 2 lands before the closing "}\n" and makes the context the last member of the object.
  std::string one = Summary("3.0", "a.map", "01"), two = one;
  one.insert(one.size() - 2, context1);
  two.insert(two.size() - 2, context2);
  const FigureFile file = Parsed(Figures(3) + one + Figures(3) + two + Figures(3) + one);
  ASSERT_EQ(file.maps.size(), 1u);
  const RunContexts& contexts = file.maps[0].contexts;
  // The third run repeats the first one's context, yet "A" is listed once. A null governor adds no
  // entry, and the loads 0.5, 2.25 and 0.5 are kept as their lowest and highest.
  EXPECT_EQ(contexts.cpus, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(contexts.governors, (std::vector<std::string>{"powersave"}));
  EXPECT_DOUBLE_EQ(*contexts.load_low, 0.5);
  EXPECT_DOUBLE_EQ(*contexts.load_high, 2.25);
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
      {"summary with seconds the figures do not fill",
       "{\"second\": 1, \"frames\": 5}\n{\"frames\":5,\"seconds\":3.1,\"map\":{\"width\":1,\"height\":1}}\n",
       "f.jsonl:2: the summary's \"seconds\" must be the run's wall time, which the 1 figure lines"},
      {"more figures than seconds", Figures(3) + "{\"frames\":5,\"seconds\":2.5,\"map\":{\"width\":1,\"height\":1}}\n",
       "f.jsonl:4: the summary's \"seconds\" must be"},
      {"seconds as text", Figures(1) + "{\"seconds\":\"1\",\"map\":{\"width\":1,\"height\":1}}\n",
       "f.jsonl:2: the summary's \"seconds\" must be"},
      {"a figure beyond the frame counter", "{\"second\": 1, \"frames\": 2147483648}\n",
       "f.jsonl:1: \"frames\" must be"},
      {"a figure of 1e308", "{\"second\": 1, \"frames\": 1e308}\n", "f.jsonl:1: \"frames\" must be"},
      {"a fraction of a frame", "{\"second\": 1, \"frames\": 5.5}\n", "f.jsonl:1: \"frames\" must be"},
      {"a digest that is no hex",
       Figures(1) + "{\"seconds\":1,\"map\":{\"width\":1,\"height\":1,\"digest\":\"xyz\"}}\n",
       "f.jsonl:2: the summary's \"map\" needs"},
      {"a context that is no object", Figures(1) + "{\"seconds\":1,\"map\":{\"width\":1,\"height\":1},\"context\":3}\n",
       "f.jsonl:2: the summary's \"context\" must be"},
      {"a negative load", Figures(1) + "{\"seconds\":1,\"map\":{\"width\":1,\"height\":1},\"context\":{\"load\":-1}}\n",
       "f.jsonl:2: the summary's \"context\" must be"},
      {"summary without a size", "{\"frames\":0,\"seconds\":0,\"map\":{\"width\":1}}\n",
       "f.jsonl:1: the summary's \"map\""},
      {"warm-up beyond the run",
       "{\"second\": 1, \"frames\": 5}\n{\"seconds\":1,\"map\":{\"width\":1,\"height\":1},\"warmup\":2}\n",
       "f.jsonl:2: \"warmup\" must be"},
      {"sweep without figures", "{\"map\": \"a.map\", \"width\": 4, \"height\": 3, \"median\": 10}\n",
       "f.jsonl:1: the sweep object has no \"figures\""},
      {"sweep figure not a number", "{\"map\": \"a.map\", \"width\": 4, \"height\": 3, \"figures\": [1, null]}\n",
       "f.jsonl:1: \"figures\" must hold"},
      {"sweep figures of 1e308", "{\"map\": \"a.map\", \"width\": 4, \"height\": 3, \"figures\": [1e308, 1e308]}\n",
       "f.jsonl:1: \"figures\" must hold whole numbers of frames 0 .. 2147483647"},
      {"a sweep figure with a fraction", "{\"map\": \"a.map\", \"width\": 4, \"height\": 3, \"figures\": [11.5]}\n",
       "f.jsonl:1: \"figures\" must hold"},
      {"a negative sweep figure", "{\"map\": \"a.map\", \"width\": 4, \"height\": 3, \"figures\": [-1]}\n",
       "f.jsonl:1: \"figures\" must hold"},
      {"sweep without a size", "{\"map\": \"a.map\", \"figures\": [1]}\n", "f.jsonl:1: the sweep object needs"},
  };
  for (const auto& c : cases) {
    FigureFile file;
    std::string error;
    EXPECT_FALSE(ParseFigureFile("f.jsonl", c.text, file, error)) << c.what;
    // rfind with position 0 matches at the very start or not at all, so this is a starts-with
    // check. A case may then leave off the tail of a long message but not the file name and line.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace vorlent
