// The Windows command line's quoting, which the commands' children and the
// tests' children share: each case as the C runtime's parser must read it
// back (backslashes are literal except before a quote).
#include "ground/command_line_word.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlent {
namespace {

TEST(CommandLineWord, QuotesOnlyWhatTheParserWouldSplitOrStripAndDoublesBackslashesBeforeAQuote) {
  struct Case {
    std::string arg, word;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"", "\"\""},                                      // an empty argument stays an argument
      {"two words", "\"two words\""},                    // a blank splits
      {"tab\there", "\"tab\there\""},                    // so does a tab
      {"line\nbreak", "\"line\nbreak\""},                // and a line break
      {R"(C:\maps\death.map)", R"(C:\maps\death.map)"},  // backslashes alone are literal
      {R"(say "hi")", R"("say \"hi\"")"},                // a quote is escaped
      {R"(a\"b)", R"("a\\\"b")"},                        // backslashes before a quote doubled, and one more
      {R"(C:\my maps\)", R"("C:\my maps\\")"},           // before the closing quote doubled
      {R"(\\server\share)", R"(\\server\share)"},        // a leading pair is no escape without a quote
      {"\"", R"("\"")"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandLineWord(c.arg), c.word) << c.arg;
}

TEST(CommandLineOf, JoinsTheQuotedWordsWithOneSpace) {
  EXPECT_EQ(CommandLineOf({"ai_test.exe", "bench", "--map", "my maps\\a.map", ""}),
            "ai_test.exe bench --map \"my maps\\a.map\" \"\"");
  EXPECT_EQ(CommandLineOf({}), "");
}

}  // namespace
}  // namespace vorlent
