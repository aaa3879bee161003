/*
 * Turns a finished Comparison into text for people or JSON for scripts; apart from the rounding in
 * ChangeWords, it prints the figures and verdict as stored. Both the text and JSON forms branch
 * first on `counted`, because exact counts have no interval, test or rounds to show. The text line
 * gets its change from ChangeWords, while the JSON takes the unrounded ChangeOf. An absent value
 * becomes "-" in text and null in JSON, so a missing ratio can't be read as zero.
 */
#include "app/compare/compare_report.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace vorlent {

namespace {

using nlohmann::ordered_json;

// `format` must take exactly one double. Text beyond 63 characters is cut off, not written past
// the buffer.
std::string Formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string OrDash(const std::optional<double>& value, const char* format) {
  return value ? Formatted(format, *value) : "-";
}

// Both branches name ordered_json because the conditional needs one common type.
ordered_json OrNull(const std::optional<double>& value) { return value ? ordered_json(*value) : ordered_json(nullptr); }

std::string Side(const std::optional<double>& median, std::size_t count) {
  return OrDash(median, "%.1f") + " (" + std::to_string(count) + " s)";
}

}  // namespace

std::string ChangeWords(const Comparison& c) {
  if (c.counted) {
    // A count's ratio is OLD/NEW, so the change can't be read off it: 1000 against 964 gives ratio
    // 1.037 but change -0.036, "3.6% fewer".
    const std::optional<double> change = ChangeOf(c);
    const std::string percent = change ? Formatted("%.1f", std::fabs(*change) * 100) : "0.0";
    // The rounded text is compared, not the number: a change of 0.0004 prints as "0.0" and so
    // counts as none. The threshold plays no part, so a "same" verdict can still come with "0.5%
    // fewer".
    if (!change || percent == "0.0") return "no change in instructions";
    return "NEW " + percent + "% " + (*change < 0 ? "fewer" : "more") + " instructions";
  }
  if (!c.ratio || (c.verdict != Verdict::kFaster && c.verdict != Verdict::kSlower)) return "no clear change";
  return "NEW " + Formatted("%.1f", std::fabs(*c.ratio - 1) * 100) + "% " + VerdictName(c.verdict);
}

std::string ComparisonLine(const Comparison& c) {
  if (c.counted) {
    return "map " + c.map + " old " + OrDash(c.old_median, "%.1f") + " instructions/frame new " +
           OrDash(c.new_median, "%.1f") + " instructions/frame ratio " + OrDash(c.ratio, "%.3f") + " exact " +
           ChangeWords(c) + " " + VerdictName(c.verdict) + " (a count of instructions, not a time)";
  }
  std::string line = "map " + c.map + " old " + Side(c.old_median, c.old_count) + " new " +
                     Side(c.new_median, c.new_count) + " ratio " + OrDash(c.ratio, "%.3f") + " ci95 ";
  line += c.ci95 ? Formatted("%.3f", c.ci95->low) + " " + Formatted("%.3f", c.ci95->high) : "-";
  line += " " + ChangeWords(c);
  if (c.paired) line += " rounds " + std::to_string(c.rounds);
  line += " p " + (c.test ? Formatted("%.3g", c.test->p) : "-") + " " + VerdictName(c.verdict);
  if (c.verdict != Verdict::kUnclear) return line;
  if (c.paired) {
    // The search for rounds stops at the cap, so a value equal to it means "at least this many"
    // and reads "over 1000".
    const std::string count = (c.needed >= kMaxRoundsNeeded ? "over " : "about ") + std::to_string(c.needed);
    return line + (TooFewFigures(c) ? " (too few rounds; " + count + " rounds needed)"
                                    : " (too much spread between rounds; " + count + " rounds needed)");
  }
  const std::string count = (c.needed >= kMaxFiguresNeeded ? "over " : "about ") + std::to_string(c.needed);
  line += TooFewFigures(c) ? " (too few figures; " + count + " a side needed)"
                           : " (too much spread; " + count + " figures a side needed)";
  return line;
}

std::string PhaseComparisonLines(const Comparison& c) {
  std::string lines;
  // Each phase is itself a Comparison with the phase's name in `map`. Every line ends in a
  // newline, unlike ComparisonLine's result.
  for (const Comparison& phase : c.phases) {
    lines += "phase " + phase.map + " old " + OrDash(phase.old_median, "%.1f") + " new " +
             OrDash(phase.new_median, "%.1f") + " ratio " + OrDash(phase.ratio, "%.3f") + " " + ChangeWords(phase) +
             "\n";
  }
  return lines;
}

std::string ComparisonJson(const Comparison& c) {
  // ordered_json keeps insertion order, so the order of the assignments below is the order of the
  // keys in the output.
  ordered_json json;
  json["map"] = c.map;
  if (c.counted) {
    json["old"] = {{"instructionsPerFrame", OrNull(c.old_median)}};
    json["new"] = {{"instructionsPerFrame", OrNull(c.new_median)}};
    json["ratio"] = OrNull(c.ratio);
    json["change"] = OrNull(ChangeOf(c));
    json["ci95"] = nullptr;
    json["p"] = nullptr;
    json["u"] = nullptr;
    json["verdict"] = VerdictName(c.verdict);
    json["needed"] = nullptr;
    json["counted"] = "instructions";
    // Without this branch the loop would add nothing and the "phases" key would be missing instead
    // of null.
    if (c.phases.empty()) {
      json["phases"] = nullptr;
    } else {
      for (const Comparison& phase : c.phases) {
        json["phases"][phase.map] = {{"old", OrNull(phase.old_median)},
                                     {"new", OrNull(phase.new_median)},
                                     {"ratio", OrNull(phase.ratio)},
                                     {"change", OrNull(ChangeOf(phase))}};
      }
    }
    return json.dump();
  }
  json["old"] = {{"median", OrNull(c.old_median)}, {"figures", c.old_count}};
  json["new"] = {{"median", OrNull(c.new_median)}, {"figures", c.new_count}};
  json["ratio"] = OrNull(c.ratio);
  json["change"] = OrNull(ChangeOf(c));
  json["ci95"] = c.ci95 ? ordered_json::array({c.ci95->low, c.ci95->high}) : ordered_json(nullptr);
  json["p"] = c.test ? ordered_json(c.test->p) : ordered_json(nullptr);
  // A paired test fills in only `p`, so its `u` holds no result to print.
  json["u"] = c.test && !c.paired ? ordered_json(c.test->u) : ordered_json(nullptr);
  if (c.paired) json["rounds"] = c.rounds;
  json["verdict"] = VerdictName(c.verdict);
  // `needed` stays 0 for a settled verdict; null keeps that from reading as a real count.
  json["needed"] = c.verdict == Verdict::kUnclear ? ordered_json(c.needed) : ordered_json(nullptr);
  return json.dump();
}

}  // namespace vorlent
