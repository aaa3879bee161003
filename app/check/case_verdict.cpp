#include "app/check/case_verdict.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "app/cli/exit_status.h"
#include "app/cli/file_text.h"
#include "app/cli/json_read.h"
#include "app/map/hex_escape.h"
#include "app/run/state_compare.h"

namespace vorlent {

namespace {

using nlohmann::json;

// A printed state is the map and twelve route grids as text; one larger
// than this is no state `run` printed for a map it can hold.
constexpr std::uint64_t kMaxExpectedBytes = 1024ull * 1024 * 1024;
constexpr std::size_t kShownChars = 40;

std::string WithMore(std::string first, std::size_t count) {
  if (count > 1) first += " (and " + std::to_string(count - 1) + " more)";
  return first;
}

// A line of text as a short JSON string.
std::string ShownLine(const std::string& line) {
  std::string shown = line.size() > kShownChars ? line.substr(0, kShownChars - 3) + "..." : line;
  return json(shown).dump(-1, ' ', true, json::error_handler_t::replace);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (!text.empty() && text.back() != '\n') lines.back() += " (no line break at the end)";
  return lines;
}

std::string LineDifference(const std::string& expected, const std::string& got, std::vector<std::string>* all) {
  const std::vector<std::string> e = Lines(expected), g = Lines(got);
  std::string first;
  std::size_t count = 0;
  for (std::size_t k = 0; k < std::max(e.size(), g.size()); ++k) {
    const bool in_e = k < e.size(), in_g = k < g.size();
    if (in_e && in_g && e[k] == g[k]) continue;
    const std::string line = "line " + std::to_string(k + 1) + ": expected " + (in_e ? ShownLine(e[k]) : "nothing") +
                             ", got " + (in_g ? ShownLine(g[k]) : "nothing");
    if (count == 0) first = line;
    if (all != nullptr && all->size() < kListedDifferences) all->push_back(line);
    ++count;
  }
  return count == 0 ? std::string() : WithMore(first, count);
}

// The state `text` holds, read as `run --expect` reads one (bounded nesting,
// one linear pass, rows of bytes packed); nullopt with `why` (one line of
// bounded length) when it is no JSON object.
std::optional<json> ParsedObject(const std::string& text, std::string* why = nullptr) {
  try {
    json value = ReadJson(text, {.pack_byte_rows = true});
    if (value.is_object()) return value;
    if (why != nullptr) *why = " (a JSON object)";
  } catch (const JsonRefused& e) {
    if (why != nullptr) *why = std::string(": ") + e.what();
  }
  return std::nullopt;
}

std::string StateDifference(const json& expected, const json& got, std::vector<std::string>* all) {
  const StateDifferences diff = CompareStates(expected, got, kListedDifferences);
  if (diff.count == 0) return {};
  if (all != nullptr) *all = diff.lines;
  return WithMore(diff.lines.front(), diff.count);
}

// The run's stderr as lines, for the report of an error.
std::vector<std::string> ErrLines(const std::string& err) {
  std::vector<std::string> lines = Lines(err);
  if (lines.size() > kListedDifferences) lines.resize(kListedDifferences);
  return lines;
}

std::string Seconds(std::chrono::milliseconds limit) {
  std::ostringstream text;
  text << static_cast<double>(limit.count()) / 1000.0 << " s";
  return text.str();
}

// Why the run could not give an output to compare; empty when it did (a
// run-time error, status 3, still prints the state).
std::string RunFault(const TracerRun& r, const JudgeOptions& options) {
  const ChildRun& run = r.child;
  if (!run.started) return run.error;
  if (r.child.timed_out) return "ended by the time limit of " + Seconds(options.timeout);
  if (!run.error.empty()) return "run: " + run.error;
  if (r.child.interrupted) return "run was ended by an interrupt";
  if (run.signal != 0) return "run was ended by signal " + std::to_string(run.signal);
  if (run.status == kExitOk || run.status == kExitRunError) return {};
  // run's refusal is one line on stderr: the reason, without run's name.
  for (std::string line : Lines(run.err)) {
    if (line.empty()) continue;
    constexpr std::string_view kPrefix = "ai_test run: ";
    if (line.rfind(kPrefix, 0) == 0) line.erase(0, kPrefix.size());
    return line;
  }
  return "run exited with status " + std::to_string(run.status);
}

struct Expected {
  std::string path;
  bool state;  // compared member by member; else byte for byte
};

// One expected file is written at a time: the table of unfinished output
// files that an interrupt removes (output_cleanup.h) has room for a few, far
// fewer than the runs that may finish together.
std::mutex g_update_mutex;

bool Update(const Expected& file, const std::string& printed, CaseResult& result) {
  std::string reason;
  const std::lock_guard<std::mutex> one_at_a_time(g_update_mutex);
  if (!WriteWholeFile(file.path, printed, reason, "the expected file ")) {
    result.verdict = Verdict::kError;
    result.reason = reason;
    return false;
  }
  return true;
}

// Compares the printed output with the expected file; a difference or an
// unreadable file goes into `result`.
void CompareWith(const Expected& file, const std::string& printed, const JudgeOptions& options, CaseResult& result) {
  std::string text, reason;
  if (!ReadWholeFile(file.path, kMaxExpectedBytes, text, reason)) {
    result.verdict = Verdict::kError;
    result.reason = "cannot read " + file.path + ": " + reason;
    return;
  }
  // What --update and `run > FILE` write is the printed bytes: equal bytes
  // need no parse.
  if (text == printed) return;
  std::string difference;
  std::vector<std::string> all;
  if (file.state) {
    std::string why;
    const std::optional<json> expected = ParsedObject(text, &why);
    if (!expected) {
      if (!options.update) {
        result.verdict = Verdict::kError;
        result.reason = ShownPath(file.path) + ": not a state as run prints it" + why;
        return;
      }
      difference = "not a state before";
    } else {
      const std::optional<json> got = ParsedObject(printed);
      if (!got) {
        result.verdict = Verdict::kError;
        result.reason = "run printed no state (no JSON object)";
        return;
      }
      difference = StateDifference(*expected, *got, &all);
    }
  } else {
    difference = LineDifference(text, printed, &all);
  }
  if (difference.empty()) return;
  if (options.update) {
    if (Update(file, printed, result) && result.verdict == Verdict::kOk) {
      result.verdict = Verdict::kUpdated;
      result.reason = file.path + ": " + difference;
    }
    return;
  }
  if (result.verdict != Verdict::kOk) return;  // the first file's difference is the one reported
  result.verdict = Verdict::kFail;
  result.reason = difference;
  result.details = all;
}

// The first difference between two outputs of run, "(and K more)" after it
// when there are more: member by member when both are JSON objects, else
// line by line. Empty when they are equal. `all` receives up to
// kListedDifferences lines.
std::string FirstDifference(const std::string& expected, const std::string& got, std::vector<std::string>* all) {
  if (expected == got) return {};
  const std::optional<json> e = ParsedObject(expected), g = ParsedObject(got);
  if (e && g) {
    std::string difference = StateDifference(*e, *g, all);
    // Equal values written differently are no difference of the state.
    if (!difference.empty()) return difference;
    return {};
  }
  return LineDifference(expected, got, all);
}

}  // namespace

CaseResult JudgeCase(const CheckCase& c, const std::vector<TracerRun>& runs, const JudgeOptions& options) {
  CaseResult result;
  for (const TracerRun& r : runs) result.seconds += std::chrono::duration<double>(r.child.took).count();
  if (runs.empty() || std::any_of(runs.begin(), runs.end(), [](const TracerRun& r) { return r.child.stopped; }))
    return result;  // skipped: the suite was interrupted
  const bool several = runs.size() > 1;
  const auto named = [&](const TracerRun& r, const std::string& text) {
    return several ? "tracer " + r.tracer + ": " + text : text;
  };
  for (const TracerRun& r : runs) {
    if (const std::string fault = RunFault(r, options); !fault.empty()) {
      result.verdict = Verdict::kError;
      result.reason = named(r, fault);
      result.details = ErrLines(r.child.err);
      return result;
    }
  }
  const std::string& printed = runs.front().child.out;
  // Every tracer must leave what the first one left.
  for (std::size_t k = 1; k < runs.size(); ++k) {
    std::vector<std::string> all;
    const std::string difference = FirstDifference(printed, runs[k].child.out, &all);
    if (difference.empty()) continue;
    result.verdict = Verdict::kFail;
    result.reason = "tracer " + runs[k].tracer + " disagrees with " + runs.front().tracer + ": " + difference;
    result.details = all;
    return result;
  }
  result.verdict = Verdict::kOk;
  if (!c.has_state && !c.has_out) {
    if (!options.update) {
      result.verdict = Verdict::kError;
      result.reason = "no expected file (" + c.state_path + " or " + c.out_path + ")";
      return result;
    }
    if (Update({c.state_path, true}, printed, result)) {
      result.verdict = Verdict::kUpdated;
      result.reason = c.state_path + ": new";
    }
    return result;
  }
  if (c.has_state) CompareWith({c.state_path, true}, printed, options, result);
  if (c.has_out && result.verdict != Verdict::kError) CompareWith({c.out_path, false}, printed, options, result);
  return result;
}

std::string CaseLine(const std::string& name, const CaseResult& result) {
  std::string line;
  switch (result.verdict) {
    case Verdict::kOk: line = "ok " + name; break;
    case Verdict::kUpdated: line = "updated " + name + ": " + result.reason; break;
    case Verdict::kFail: line = "FAIL " + name + ": " + result.reason; break;
    case Verdict::kError: line = "ERROR " + name + ": " + result.reason; break;
    case Verdict::kSkipped: line = "skipped " + name; break;
  }
  // One line per case, whatever a file's name or a run's message holds:
  // control bytes (a line break, a carriage return) as \xNN.
  std::string shown;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      AppendHexEscape(shown, byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace vorlent
