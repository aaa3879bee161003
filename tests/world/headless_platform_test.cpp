// The headless platform that the console commands, the bench and the tests
// share, and its held-key set.
#include "world/headless_platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vorlent {
namespace {

// Both ends of the signed 16-bit range, -1 and 0 are held together with an ordinary key; the codes
// checked as not held sit right beside held ones, such as 37 and 39 around 38.
TEST(HeldKeys, HoldsEverySixteenBitCodeAndNoOther) {
  HeldKeys keys{-32768, -1, 0, 38, 32767};
  for (const std::int32_t code : {-32768, -1, 0, 38, 32767}) EXPECT_TRUE(keys.Contains(code)) << code;
  for (const std::int32_t code : {-32767, 1, 37, 39, 32766}) EXPECT_FALSE(keys.Contains(code)) << code;
  // Codes a 16-bit slot cannot hold are never held, nor do they alias one.
  for (const std::int32_t code : {-32769, 32768, 65536 + 38, -65536 + 38}) {
    // Cut to 16 bits, each of these would land on a held code: -32769 on 32767, 32768 on -32768,
    // and both sums on 38. Contains must therefore compare the full value, even after Hold was
    // asked for it.
    keys.Hold(code);
    EXPECT_FALSE(keys.Contains(code)) << code;
  }
  EXPECT_FALSE(keys.Contains(39));
  keys.Release(38);
  EXPECT_FALSE(keys.Contains(38));
  EXPECT_TRUE(keys.Contains(0));
  keys.ReleaseAll();
  for (const std::int32_t code : {-32768, -1, 0, 32767}) EXPECT_FALSE(keys.Contains(code)) << code;
}

// ReleaseAll clears only the words keys were held in: each round holds keys
// far apart and in neighbouring words, and nothing of an earlier round stays.
TEST(HeldKeys, ReleasingAllForgetsEveryKeyHeldSinceTheLastRelease) {
  HeldKeys keys;
  // The second round spans both ends of the range, the third has neighbours on either side of
  // multiples of 64, and the last holds one key four times.
  const std::int32_t rounds[][4] = {{38, 39, 40, 41}, {-32768, 32767, 0, -1}, {63, 64, 127, 128}, {5, 5, 5, 5}};
  for (const auto& held : rounds) {
    for (const std::int32_t code : held) keys.Hold(code);
    // One key is released singly first, so ReleaseAll also meets a key that is already up; in the
    // last round that leaves nothing held.
    keys.Release(held[1]);
    keys.ReleaseAll();
    // Codes of all rounds are checked, not just this one's, so a key left over from an earlier
    // round shows too.
    for (const auto& any : rounds) {
      for (const std::int32_t code : any) EXPECT_FALSE(keys.Contains(code)) << code;
    }
  }
  keys.ReleaseAll();  // with nothing held
  keys.Hold(1000);
  EXPECT_TRUE(keys.Contains(1000));
  // A copy has key state of its own: releasing its keys must leave the original's held.
  HeldKeys copy = keys;
  copy.ReleaseAll();
  EXPECT_FALSE(copy.Contains(1000));
  EXPECT_TRUE(keys.Contains(1000));
}

TEST(HeadlessPlatform, AnswersKeyQueriesWithTheKeyDownWordWhileHeld) {
  HeadlessPlatform platform;
  platform.held_keys = {32};
  EXPECT_EQ(platform.GetAsyncKeyState(32), kKeyIsDown);
  // The word is kKeyIsDown alone on both queries, unlike KeyStateTable, whose first query after a
  // press also reports kKeyWasPressed.
  EXPECT_EQ(platform.GetAsyncKeyState(32), kKeyIsDown) << "a query clears nothing";
  EXPECT_EQ(platform.GetAsyncKeyState(33), 0);
  platform.held_keys.Release(32);
  EXPECT_EQ(platform.GetAsyncKeyState(32), 0);
}

TEST(HeadlessPlatform, RecordsBoxesAndEchoesEachWithALineBreak) {
  std::FILE* sink = std::tmpfile();
  ASSERT_NE(sink, nullptr);
  HeadlessPlatform platform(sink);
  platform.MessageBox("Error ");
  // The line break inside the text is echoed as it stands; only one '\n' is added after each box.
  platform.MessageBox("Error 9: Index out of range\r\nModule: mdlAI");
  EXPECT_EQ(platform.boxes, (std::vector<std::string>{"Error ", "Error 9: Index out of range\r\nModule: mdlAI"}));
  // A stream open for update needs a repositioning between writing and reading, and this one also
  // goes back to the first byte.
  std::rewind(sink);
  std::string written;
  for (int c = std::fgetc(sink); c != EOF; c = std::fgetc(sink)) written += static_cast<char>(c);
  std::fclose(sink);
  EXPECT_EQ(written, "Error \nError 9: Index out of range\r\nModule: mdlAI\n");

  // Without a sink the box is still recorded.
  HeadlessPlatform quiet;
  quiet.MessageBox("kept only");
  EXPECT_EQ(quiet.boxes, std::vector<std::string>{"kept only"});
}

TEST(HeadlessPlatform, EndingTheProgramThrowsWhyItEnded) {
  HeadlessPlatform platform;
  try {
    platform.EndProgram(nullptr);
    FAIL() << "EndProgram returned";
  } catch (const ProgramEnded& ended) {
    EXPECT_FALSE(ended.cause.has_value()) << "asked to end";
  }
  const RunError error(ErrorNumber::Overflow);
  try {
    platform.EndProgram(&error);
    FAIL() << "EndProgram returned";
  } catch (const ProgramEnded& ended) {
    // An assertion that stops the test here keeps the next lines from reading an empty cause.
    ASSERT_TRUE(ended.cause.has_value());
    EXPECT_EQ(ended.cause->number(), ErrorNumber::Overflow);
    EXPECT_EQ(ended.cause->description(), error.description());
  }
}

}  // namespace
}  // namespace vorlent
