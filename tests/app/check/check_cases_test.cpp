// Which files of the paths given are cases, in which order.
#include "app/check/check_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

using ::vorlent::testing::TempDir;
namespace fs = std::filesystem;

// Three scenarios, a with a state, b with an .out and sub/c with neither, among files that are no
// cases: a state without a scenario, a text file and a .bak copy.
struct Suite {
  TempDir dir;
  // Needs dir to be declared first, as members are initialised in that order. Forward slashes let
  // the tests append "/a" on every platform.
  std::string root = dir.path().generic_string();
  Suite() {
    // Must come first: an ofstream creates no folders, so sub/c.json would silently be missing.
    fs::create_directories(dir.path() / "sub");
    for (const char* file :
         {"b.json", "b.out", "a.json", "a.state.json", "sub/c.json", "lone.state.json", "notes.txt", "a.json.bak"})
      std::ofstream(dir.path() / file) << "{}";
  }
  std::vector<std::string> Names(const std::vector<std::string>& paths) {
    std::vector<CheckCase> cases;
    std::string refusal;
    EXPECT_TRUE(FindCases(paths, cases, refusal)) << refusal;
    std::vector<std::string> names;
    for (const CheckCase& c : cases) names.push_back(c.name);
    return names;
  }
};

TEST(FindCases, AFolderHoldsEveryScenarioBelowItInTheOrderOfTheirPaths) {
  Suite suite;
  const std::string& r = suite.root;
  EXPECT_EQ(suite.Names({r}), (std::vector<std::string>{r + "/a", r + "/b", r + "/sub/c"}));
  // A trailing slash or a dot part names the same cases alike.
  EXPECT_EQ(suite.Names({r + "/"}), suite.Names({r + "/./sub/.."}));
  std::vector<CheckCase> cases;
  std::string refusal;
  ASSERT_TRUE(FindCases({r}, cases, refusal));
  EXPECT_TRUE(cases[0].has_state && !cases[0].has_out);
  EXPECT_TRUE(!cases[1].has_state && cases[1].has_out);
  // A scenario without expected files is still found; JudgeCase is what reports it as an error.
  EXPECT_TRUE(!cases[2].has_state && !cases[2].has_out);
  EXPECT_EQ(cases[1].scenario, r + "/b.json");
}

TEST(FindCases, AnyOfACasesFilesNamesItAndACaseRunsOnce) {
  Suite suite;
  const std::string& r = suite.root;
  // Cases keep the order of first mention: b, then a. The second mention of b adds nothing, and
  // the folder contributes only sub/c.
  EXPECT_EQ(suite.Names({r + "/b.out", r + "/a.state.json", r + "/b.json", r}),
            (std::vector<std::string>{r + "/b", r + "/a", r + "/sub/c"}));
}

TEST(FindCases, ACaseIsNamedByTheNameCheckPrintsForIt) {
  Suite suite;
  const std::string& r = suite.root;
  // The printed name has no extension, so it can be pasted back as an argument.
  EXPECT_EQ(suite.Names({r + "/a", r + "/sub/c"}), (std::vector<std::string>{r + "/a", r + "/sub/c"}));
}

TEST(FindCases, RefusesWhatIsNoCase) {
  Suite suite;
  // The last path names a state file that exists, but has no scenario beside it.
  for (const std::string& path : std::vector<std::string>{suite.root + "/notes.txt", suite.root + "/missing.json",
                                                          suite.root + "/gone", suite.root + "/lone"}) {
    SCOPED_TRACE(path);
    std::vector<CheckCase> cases;
    std::string refusal;
    EXPECT_FALSE(FindCases({path}, cases, refusal));
    EXPECT_EQ(refusal.rfind(path + ": ", 0), 0u) << refusal;
  }
}

}  // namespace
}  // namespace vorlent
