// The suite's results as JUnit XML, the file CI systems show as test
// results: one testcase per case, with its failure or error text and the
// time its runs took.
#pragma once

#include <string>
#include <vector>

#include "app/check/case_verdict.h"
#include "app/check/check_cases.h"

namespace vorlent {

// `results[k]` is the result of `cases[k]`. XML 1.0 text: what it cannot
// hold (control characters, bytes that are no UTF-8) is written as \xNN.
std::string JUnitXml(const std::vector<CheckCase>& cases, const std::vector<CaseResult>& results);

// `text` as XML character data or attribute value.
std::string XmlEscaped(std::string_view text);

}  // namespace vorlent
