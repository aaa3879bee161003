// The JUnit XML: its counts, and text that XML cannot hold as it is.
#include "app/check/junit_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlent {
namespace {

// Three forms of output are told apart: named entities for markup characters, numeric references
// for line breaks, and a spelled-out \xNN for a byte that XML cannot carry.
TEST(XmlEscaped, KeepsUtf8AndWritesWhatXmlCannotHoldAsHex) {
  EXPECT_EQ(XmlEscaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
  EXPECT_EQ(XmlEscaped("Немогу"), "Немогу");
  EXPECT_EQ(XmlEscaped(std::string("x\x01y\x1b", 4)), "x\\x01y\\x1B");
  // A raw line break inside an attribute would be read back as a space; a numeric reference
  // survives the parser.
  EXPECT_EQ(XmlEscaped("line\nnext\r"), "line&#10;next&#13;");
  // Bytes that are no UTF-8: a lone continuation, a cut sequence, an
  // overlong form, a surrogate.
  EXPECT_EQ(XmlEscaped("\x80"), "\\x80");
  EXPECT_EQ(XmlEscaped("\xD0"), "\\xD0");
  // Decoded loosely, these two bytes would give 0x2F, a slash. Each byte is written out by itself
  // instead.
  EXPECT_EQ(XmlEscaped("\xC0\xAF"), "\\xC0\\xAF");
  EXPECT_EQ(XmlEscaped("\xED\xA0\x80"), "\\xED\\xA0\\x80");
}

TEST(JUnitXml, OneTestcasePerCaseWithItsFailureErrorOrSkip) {
  std::vector<CheckCase> cases(4);
  for (std::size_t k = 0; k < cases.size(); ++k) cases[k].name = std::vector<std::string>{"a", "b<1>", "c", "d"}[k];
  // Results belong to cases by position, one for each verdict. The times add up to 0.25 + 0.5 + 1
  // + 0 = 1.75, the suite's 1.750.
  const std::vector<CaseResult> results{{Verdict::kOk, "", {}, 0.25},
                                        {Verdict::kFail, "x: expected 1, got 2", {"x: expected 1, got 2"}, 0.5},
                                        {Verdict::kError, "ended by the time limit of 1 s", {}, 1},
                                        {Verdict::kSkipped, "", {}, 0}};
  const std::string xml = JUnitXml(cases, results);
  EXPECT_NE(xml.find(R"(<testsuite name="ai_test check" tests="4" failures="1" errors="1" skipped="1" time="1.750">)"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find(R"(<testcase name="a" classname="ai_test check" time="0.250"/>)"), std::string::npos);
  EXPECT_NE(xml.find(R"(<testcase name="b&lt;1&gt;" classname="ai_test check" time="0.500">)"), std::string::npos);
  // The message fills the attribute, while the detail line becomes the body, closed by an escaped
  // line feed.
  EXPECT_NE(xml.find(R"(<failure message="x: expected 1, got 2">x: expected 1, got 2&#10;</failure>)"),
            std::string::npos);
  EXPECT_NE(xml.find(R"(<error message="ended by the time limit of 1 s">)"), std::string::npos);
  EXPECT_NE(xml.find("<skipped "), std::string::npos);
}

}  // namespace
}  // namespace vorlent
