#include "world/key_state.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlent {
namespace {

// A script of key events and queries for one key: 'p' press, 'r' release,
// 'q' query (its word is checked against the next expected value).
struct KeyScript {
  const char* steps;
  std::vector<std::uint16_t> words;
};

TEST(KeyStateTable, StateWordsFollowPressesReleasesAndQueries) {
  const KeyScript scripts[] = {
      {"q", {0}},
      {"pq", {kKeyIsDown | kKeyWasPressed}},
      {"pqq", {kKeyIsDown | kKeyWasPressed, kKeyIsDown}},
      {"prq", {kKeyWasPressed}},  // pressed and released between queries
      {"prqq", {kKeyWasPressed, 0}},
      {"pqrq", {kKeyIsDown | kKeyWasPressed, 0}},
      {"pprq", {kKeyWasPressed}},
      {"prprq", {kKeyWasPressed}},
      {"rq", {0}},
  };
  for (const KeyScript& script : scripts) {
    KeyStateTable keys;
    std::vector<std::uint16_t> words;
    for (const char step : std::string(script.steps)) {
      if (step == 'p') PressKey(keys, 0x26);
      if (step == 'r') ReleaseKey(keys, 0x26);
      if (step == 'q') words.push_back(QueryKey(keys, 0x26));
    }
    EXPECT_EQ(words, script.words) << script.steps;
  }
}

TEST(KeyStateTable, KeysAreKeptApartAndCodesOutsideTheTableAreNeverDown) {
  KeyStateTable keys;
  PressKey(keys, 0x41);
  EXPECT_EQ(QueryKey(keys, 0x42), 0);
  EXPECT_NE(QueryKey(keys, 0x41), 0);
  for (const int code : {0, -1, 256, 0x10041, -32768}) {
    PressKey(keys, code);
    EXPECT_EQ(QueryKey(keys, code), 0) << code;
  }
  ReleaseAllKeys(keys);
  EXPECT_EQ(QueryKey(keys, 0x41), 0);
}

}  // namespace
}  // namespace vorlent
