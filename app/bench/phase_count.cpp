/*
 * Reads a callgrind output file in one pass and sums the cost of the calls into each phase
 * function. Header lines fix which column holds the instruction count, "fn=" and "cfn=" lines set
 * the current caller and callee, and the number line after "calls=" is charged to the callee's
 * phase. Each cost line is read with the names and columns seen last, so the order of lines
 * matters.
 */
#include "app/bench/phase_count.h"

#include <cctype>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorlent {

namespace {

// "vorlent::TraceRoutes" of "vorlent::TraceRoutes(vorlent::World&, ...)
// [clone .isra.0]": a clone or a recursion's copy is the same function.
std::string BaseName(const std::string& name) {
  std::string base = name.substr(0, name.find('('));
  // The cut at '(' already drops whatever follows an argument list; these two cuts serve names
  // without one, such as "vorlent::TraceRoutes'2".
  const std::size_t clone = base.find(" [clone");
  if (clone != std::string::npos) base.erase(clone);
  const std::size_t recursion = base.find('\'');
  if (recursion != std::string::npos) base.erase(recursion);
  return base;
}

// Which phase a function is, or -1.
int PhaseOf(const std::string& base) {
  for (int i = 0; i < kCalledPhaseCount; ++i)
    if (base == kPhaseFunctions[i]) return i;
  return -1;
}

// A function named by "(ID) NAME" (defines ID), "(ID)" (refers to it) or a
// plain name, as callgrind compresses names.
std::string FunctionName(const std::string& written, std::unordered_map<std::string, std::string>& names) {
  // "(12) vorlent::PollKeys" stores the name under "(12)", and a later "(12)" gives it back. An ID
  // not yet defined comes back as written, and BaseName then makes it empty, which matches no
  // phase.
  if (written.empty() || written[0] != '(') return written;
  const std::size_t close = written.find(')');
  if (close == std::string::npos) return written;
  const std::string id = written.substr(0, close + 1);
  if (close + 1 < written.size()) {
    std::string name = written.substr(close + 1);
    if (!name.empty() && name[0] == ' ') name.erase(0, 1);
    names[id] = name;
    return name;
  }
  const auto known = names.find(id);
  return known == names.end() ? written : known->second;
}

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

}  // namespace

std::optional<CalledPhaseCosts> PhaseCallCosts(std::istream& in) {
  std::unordered_map<std::string, std::string> names;  // fn and cfn share one table
  CalledPhaseCosts costs{};
  std::array<bool, kCalledPhaseCount> called{};
  std::size_t positions = 1;  // "positions: line"
  std::size_t event = 0;      // where "Ir" stands among "events:"
  bool is_callgrind = false;
  std::string line, fn_base, cfn_base;
  bool call_cost_next = false;
  while (std::getline(in, line)) {
    if (StartsWith(line, "events:")) {
      std::istringstream words(line.substr(7));
      std::string word;
      for (std::size_t i = 0; words >> word; ++i)
        if (word == "Ir") event = i, is_callgrind = true;
    } else if (StartsWith(line, "positions:")) {
      std::istringstream words(line.substr(10));
      std::string word;
      positions = 0;
      while (words >> word) ++positions;
    } else if (StartsWith(line, "fn=")) {
      fn_base = BaseName(FunctionName(line.substr(3), names));
    } else if (StartsWith(line, "cfn=")) {
      cfn_base = BaseName(FunctionName(line.substr(4), names));
    } else if (StartsWith(line, "calls=")) {
      // Number lines also hold a function's own cost; without this flag those would be charged to
      // the last callee.
      call_cost_next = true;
    } else if (call_cost_next && !line.empty() &&
               (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '+' || line[0] == '-' ||
                line[0] == '*')) {
      // The line after "calls=" holds the call's inclusive cost.
      call_cost_next = false;
      const int phase = PhaseOf(cfn_base);
      // A phase function's call to itself is already inside the inclusive cost of the outer call,
      // so adding it would count it twice.
      if (phase < 0 || fn_base == cfn_base) continue;
      std::istringstream words(line);
      std::string word;
      // Skips the position columns and the events before "Ir": with one position and "Ir" first,
      // "16 400" skips 16 and leaves 400.
      for (std::size_t i = 0; i < positions + event && words >> word;) ++i;
      std::int64_t cost = 0;
      if (words >> word) {
        try {
          cost = std::stoll(word);
        } catch (const std::exception&) {
          return std::nullopt;
        }
      }
      costs[static_cast<std::size_t>(phase)] += cost;
      called[static_cast<std::size_t>(phase)] = true;
    }
  }
  if (!is_callgrind) return std::nullopt;
  // A missing phase voids the whole result, since PhaseDifference would otherwise put its cost
  // under kYield.
  for (const bool was : called)
    if (!was) return std::nullopt;
  return costs;
}

}  // namespace vorlent
