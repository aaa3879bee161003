/*
 * Pins how a mistyped command or option is matched to a known name. EditDistance is checked alone
 * on pairs small enough to count by hand. NearestName is then run on lists of names, where the
 * answer is an optional that stays empty when nothing is close enough. The last test settles which
 * name wins when several qualify.
 */
#include "app/cli/nearest_name.h"

#include <gtest/gtest.h>

namespace vorlent {
namespace {

// With free edits "ca" would reach "abc" in 2: swap to "ac", then insert b between the swapped
// letters. The expected 3 rules that out.
TEST(EditDistance, CountsInsertionsDeletionsReplacementsAndSwaps) {
  const struct {
    const char* a;
    const char* b;
    std::size_t edits;
  } cases[] = {
      {"", "", 0},
      {"bench", "bench", 0},
      {"bnech", "bench", 1},  // two side by side swapped
      {"--second", "--seconds", 1},
      {"bech", "bench", 1},
      {"benchh", "bench", 1},
      {"bxnch", "bench", 1},
      {"", "run", 3},
      {"trace", "", 5},
      {"ca", "abc", 3},  // a swap cannot be edited again (optimal string alignment)
  };
  for (const auto& c : cases) EXPECT_EQ(EditDistance(c.a, c.b), c.edits) << c.a << " / " << c.b;
}

TEST(NearestName, GuessesOnlyWhatIsClose) {
  const std::vector<std::string> commands{"bench", "compare", "map", "run", "sweep", "trace", "view"};
  const std::vector<std::string> options{"--map", "--seconds", "--phases", "--json", "--pin", "--help", "-h"};
  const struct {
    const char* typed;
    const std::vector<std::string>* names;
    const char* nearest;  // nullptr: no guess
  } cases[] = {
      {"bnech", &commands, "bench"},       {"comprae", &commands, "compare"},
      {"swep", &commands, "sweep"},        {"trcae", &commands, "trace"},
      {"mpa", &commands, "map"},           {"bench", &commands, nullptr},     // a name is no slip
      {"xyzzy", &commands, nullptr},       {"ru", &commands, nullptr},        // too short to guess from
      {"--second", &options, "--seconds"}, {"--sec", &options, "--seconds"},  // the one name it begins
      {"--p", &options, nullptr},                                             // too short, and begins two names
      {"--jsno", &options, "--json"},      {"--pni", &options, "--pin"},
      {"--maps", &options, "--map"},       {"--verbose", &options, nullptr},
      {"-x", &options, nullptr},
  };
  for (const auto& c : cases) {
    const auto nearest = NearestName(c.typed, *c.names);
    if (c.nearest == nullptr) {
      EXPECT_FALSE(nearest) << c.typed << " -> " << nearest.value_or("");
    } else {
      // The placeholder lets an empty answer fail as a readable mismatch.
      EXPECT_EQ(nearest.value_or("(none)"), c.nearest) << c.typed;
    }
  }
}

TEST(NearestName, TheClosestWinsThenTheFirst) {
  // "--pin" is one deletion away and "--phases" is further, so distance outranks list order.
  EXPECT_EQ(NearestName("--pins", {"--phases", "--pin"}).value_or(""), "--pin");
  // Both names are one replacement away, so the earlier one is expected.
  EXPECT_EQ(NearestName("sat", {"set", "sit"}).value_or(""), "set");
}

}  // namespace
}  // namespace vorlent
