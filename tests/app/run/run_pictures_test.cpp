// ai_test run with pictures, through the real program: stdout stays the
// state JSON, the frame pictures appear with the right numbers, and broken
// outputs or options are reported.
#include "app/run/run_pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/run_ai_test.h"
#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

namespace fs = std::filesystem;
using testing::RunAiTest;
using testing::TempDir;

bool HaveAiTest() { return std::getenv("VORLENT_AI_TEST") != nullptr; }
const std::string kDuel = std::string(VORLENT_EXAMPLES_DIR) + "/duel.json";

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FramePicturePath, SixDigitsAtLeast) {
  EXPECT_EQ(FramePicturePath("d", 1), fs::path("d") / "frame-000001.png");
  EXPECT_EQ(FramePicturePath("d", 999999), fs::path("d") / "frame-999999.png");
  EXPECT_EQ(FramePicturePath("d", 1234567), fs::path("d") / "frame-1234567.png");
}

TEST(RunPictures, StdoutIsTheSameJsonWithOrWithoutPictures) {
  if (!HaveAiTest()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  TempDir dir;
  const auto plain = RunAiTest({"run", kDuel});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string png = (dir.path() / "end.png").string();
  const auto drawn = RunAiTest({"run", kDuel, "--png", png, "--every", "25", "--frames",
                                (dir.path() / "frames").string(), "--route", "2", "--scale", "2"});
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(drawn.out, plain.out);
  EXPECT_EQ(drawn.err, "");
  const QImage image(QString::fromStdString(png));
  ASSERT_FALSE(image.isNull());
  // The duel's map is 10 x 5 cells, at scale 2.
  EXPECT_EQ(image.width(), 10 * 32 * 2);
  EXPECT_GT(image.height(), 5 * 32 * 2);
}

TEST(RunPictures, FramePicturesEveryNthFrameNumberedByFrame) {
  if (!HaveAiTest()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  // The duel runs 75 frames: every 20th gives frames 20, 40 and 60; every
  // frame gives 75 files.
  const struct {
    std::string every;
    std::vector<std::string> files;
  } cases[] = {
      {"20", {"frame-000020.png", "frame-000040.png", "frame-000060.png"}},
      {"75", {"frame-000075.png"}},
      {"76", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.every);
    TempDir dir;
    const fs::path frames = dir.path() / "new" / "folder";  // made when missing
    const auto run = RunAiTest({"run", kDuel, "--every", c.every, "--frames", frames.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FilesIn(frames), c.files);
  }
  TempDir dir;
  ASSERT_EQ(RunAiTest({"run", kDuel, "--every", "1", "--frames", dir.path().string()}).status, 0);
  EXPECT_EQ(FilesIn(dir.path()).size(), 75u);
  // Frame 10 has the bullet on its way, frame 11 the kill: the pictures
  // differ, each being its own frame's state.
  const QImage ten(QString::fromStdString((dir.path() / "frame-000010.png").string()));
  const QImage eleven(QString::fromStdString((dir.path() / "frame-000011.png").string()));
  EXPECT_NE(ten, eleven);
}

TEST(RunPictures, PictureAtARunTimeErrorAndBrokenOutputs) {
  if (!HaveAiTest()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  TempDir dir;
  // A tank steps right from the top of the 16-bit range: overflow at frame 1.
  std::ofstream(dir.path() / "overflow.json") << R"({"map": {"width": 2, "height": 1, "tiles": [[0, 0]]},
    "tanks": [{"index": 1, "x": 32767, "y": 16, "alive": true}],
    "players": [{"index": 1, "active": true, "keyRight": 39}], "keys": [{"frame": 1, "down": [39]}]})";
  const std::string scenario = (dir.path() / "overflow.json").string();
  const auto plain = RunAiTest({"run", scenario});
  ASSERT_EQ(plain.status, 3) << plain.err;
  const std::string png = (dir.path() / "error.png").string();
  const auto drawn = RunAiTest({"run", scenario, "--png", png});
  EXPECT_EQ(drawn.status, 3);
  EXPECT_EQ(drawn.out, plain.out);
  EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());

  // An unwritable picture: the state is still printed, then exit 4.
  const auto broken = RunAiTest({"run", kDuel, "--png", (dir.path() / "no" / "such" / "x.png").string()});
  EXPECT_EQ(broken.status, 4);
  EXPECT_EQ(broken.out, RunAiTest({"run", kDuel}).out);
  EXPECT_NE(broken.err.find("cannot write the picture"), std::string::npos) << broken.err;
  // A frames folder that is a file.
  std::ofstream(dir.path() / "file") << "x";
  const auto not_dir = RunAiTest({"run", kDuel, "--every", "5", "--frames", (dir.path() / "file").string()});
  EXPECT_EQ(not_dir.status, 4) << not_dir.err;
}

TEST(RunPictures, OptionsAreRefusedWithExitTwo) {
  if (!HaveAiTest()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  TempDir dir;
  const std::string d = dir.path().string();
  const std::vector<std::vector<std::string>> refused = {
      {"--every", "5"},                 // no folder
      {"--frames", d},                  // no N
      {"--every", "0", "--frames", d},  // N from 1
      {"--every", "x", "--frames", d},
      {"--png", d + "/a.png", "--route", "0"},  // tanks 1..12
      {"--png", d + "/a.png", "--route", "13"},
      {"--png", d + "/a.png", "--scale", "0"},
      {"--png", d + "/a.png", "--scale", "9"},
      {"--route", "3"},  // nothing to draw on
  };
  for (const auto& options : refused) {
    std::vector<std::string> args{"run", kDuel};
    args.insert(args.end(), options.begin(), options.end());
    const auto run = RunAiTest(args);
    EXPECT_EQ(run.status, 2) << options[0] << " " << options[1];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

}  // namespace
}  // namespace vorlent
