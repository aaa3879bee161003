/*
 * Builds the whole report as one string. JUnitXml first sums the verdicts and times for the
 * enclosing elements, then writes one testcase per case, passing names, reasons and details
 * through XmlEscaped. That function walks the text one UTF-8 sequence at a time and relies on
 * Utf8Length to tell which bytes can stand as they are.
 */
#include "app/check/junit_report.h"

#include <cstdio>

namespace vorlent {

namespace {

// The length of the UTF-8 sequence that starts `text` at `at`, 0 when it is
// none XML can hold.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  // Unsigned, because a plain char may be negative from 0x80 up and would spoil the comparisons.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead < 0x80) return 1;
  // The lead byte's high bits give the length, its low bits the start of the code. For C3 A9 the
  // length is 2 and the code 3; the loop below makes it (3 << 6) | 0x29 = 0xE9.
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  // The least code that needs each length, indexed by length. C0 AF decodes to 0x2F, below the
  // 0x80 for two bytes, and is refused as overlong.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool unhandled = code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF;
  if (code < kLeast[length] || surrogate || unhandled) return 0;
  return length;
}

std::string Number(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

}  // namespace

std::string XmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const std::size_t length = Utf8Length(text, at);
    const auto byte = static_cast<unsigned char>(c);
    // Control characters are valid UTF-8 of length 1, so they need a test of their own. Only one
    // byte is consumed here: a text ending in the cut-off sequence E2 82 comes out as \xE2\x82.
    if (length == 0 || (byte < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
      ++at;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // Written as references because an XML parser turns a literal line break or tab in an
      // attribute into a space.
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      default: out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

// Both vectors must be equally long and in the same order, as they are read by one index.
std::string JUnitXml(const std::vector<CheckCase>& cases, const std::vector<CaseResult>& results) {
  std::size_t failures = 0, errors = 0, skipped = 0;
  double seconds = 0;
  for (const CaseResult& r : results) {
    failures += r.verdict == Verdict::kFail;
    errors += r.verdict == Verdict::kError;
    skipped += r.verdict == Verdict::kSkipped;
    seconds += r.seconds;
  }
  // The single testsuite holds every case, so both enclosing elements carry the same counts.
  const std::string counts = " tests=\"" + std::to_string(cases.size()) + "\" failures=\"" + std::to_string(failures) +
                             "\" errors=\"" + std::to_string(errors) + "\" skipped=\"" + std::to_string(skipped) +
                             "\" time=\"" + Number(seconds) + "\"";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites name=\"ai_test check\"" + counts + ">\n";
  xml += "  <testsuite name=\"ai_test check\"" + counts + ">\n";
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const CaseResult& r = results[k];
    xml += "    <testcase name=\"" + XmlEscaped(cases[k].name) + "\" classname=\"ai_test check\" time=\"" +
           Number(r.seconds) + "\"";
    // Null for passed, updated and skipped cases, which the branches below tell apart.
    const char* element = r.verdict == Verdict::kFail ? "failure" : r.verdict == Verdict::kError ? "error" : nullptr;
    if (element != nullptr) {
      std::string body;
      for (const std::string& line : r.details) body += line + "\n";
      xml += ">\n      <" + std::string(element) + " message=\"" + XmlEscaped(r.reason) + "\">" + XmlEscaped(body) +
             "</" + element + ">\n    </testcase>\n";
    } else if (r.verdict == Verdict::kSkipped) {
      xml += ">\n      <skipped message=\"not run: the suite was interrupted\"/>\n    </testcase>\n";
    } else {
      xml += "/>\n";
    }
  }
  xml += "  </testsuite>\n</testsuites>\n";
  return xml;
}

}  // namespace vorlent
