/*
 * Counts instructions per frame by having this same program run under valgrind, and writes the
 * result as text or as one JSON object. The map is first loaded in this process, which gives its
 * size and digest and refuses a bad map before any counted run starts. The count then goes into
 * one summary, which the text and JSON writers read without changing it. Both forms take their
 * phase figures from PhasesPerFrame, and a count without phases still gives a full summary with
 * the frame's total.
 */
#include "app/bench/bench_instructions.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "ai/route_trace.h"
#include "app/bench/machine_check.h"
#include "app/cli/app_path.h"
#include "app/cli/command_line.h"
#include "app/cli/exit_status.h"
#include "app/cli/map_load_note.h"
#include "app/cli/output.h"
#include "ground/program_path.h"
#include "world/headless_platform.h"
#include "world/map_loader.h"

namespace vorlent {

namespace {

std::string Tenths(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The cast comes before the division, so 1 of 4 gives 0.25 and not 0; a whole of zero gives 0
// instead of dividing by it.
double ShareOf(std::int64_t part, std::int64_t whole) {
  return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace

std::string CountPhaseWords(const InstructionCount& count) {
  const auto per_frame = PhasesPerFrame(count);
  if (!per_frame) return "";
  std::string words;
  // Each word brings its own leading space, so the result can be appended straight to the summary
  // line, and an empty one leaves no trailing blank.
  for (int i = 0; i < kFramePhaseCount; ++i)
    words += std::string(" ") + kFramePhaseNames[i] + " " + Tenths((*per_frame)[i]);
  return words;
}

std::string CountPhaseLines(const InstructionCount& count) {
  const auto per_frame = PhasesPerFrame(count);
  if (!per_frame) return "";
  std::string lines;
  for (int i = 0; i < kFramePhaseCount; ++i) {
    // The figure is per frame but the share is taken from the raw totals of the whole count: 250
    // of 1000 instructions prints as 25.0%.
    lines += std::string("phase ") + kFramePhaseNames[i] + " " + Tenths((*per_frame)[i]) + " instructions " +
             Tenths(100.0 * ShareOf((*count.phases)[i], count.instructions)) + "%\n";
  }
  return lines;
}

nlohmann::ordered_json CountPhasesJson(const InstructionCount& count) {
  const auto per_frame = PhasesPerFrame(count);
  // Becomes a JSON null, so the "phases" key stays in the summary even when nothing was counted
  // per phase.
  if (!per_frame) return nullptr;
  nlohmann::ordered_json phases;
  for (int i = 0; i < kFramePhaseCount; ++i) {
    phases[kFramePhaseNames[i]] = {{"instructions", (*per_frame)[i]},
                                   {"share", ShareOf((*count.phases)[i], count.instructions)}};
  }
  // The total is the frame's own count and not the sum of the phases, so the shares above need not
  // add up to 1.
  phases["total"] = {{"instructions", count.PerFrame()}, {"share", 1.0}};
  return phases;
}

std::string CountSummaryLine(const CountSummary& s) {
  return "instructionsPerFrame " + Tenths(s.count.PerFrame()) + " frames " + std::to_string(s.count.frames) +
         " instructions " + std::to_string(s.count.instructions) + " valgrind " + s.count.valgrind + " map " +
         std::to_string(s.map_width) + "x" + std::to_string(s.map_height) + " tracer " + s.context.tracer +
         CountPhaseWords(s.count);
}

std::string CountSummaryJson(const CountSummary& s) {
  nlohmann::ordered_json json;
  json["instructionsPerFrame"] = s.count.PerFrame();
  json["frames"] = s.count.frames;
  json["instructions"] = s.count.instructions;
  json["valgrind"] = s.count.valgrind;
  json["map"] = {{"width", s.map_width}, {"height", s.map_height}, {"path", s.map_path}, {"digest", s.map_digest}};
  json["phases"] = CountPhasesJson(s.count);
  json["context"] = FigureContextJson(s.context);
  // An indent of -1 keeps the object on one line. A map path may hold bytes that are not UTF-8;
  // with the replace handler they become replacement characters, where the default handler would
  // throw.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The option writes into `frames` during parsing, so the variable must outlive that; left out, it
// keeps the caller's default. The returned option lets the caller see whether it was given at all.
CLI::Option* AddFramesOption(CLI::App& app, std::int64_t& frames, const std::string& help) {
  return app.add_option("--frames", frames, help)
      ->option_text("N")
      ->check(DecimalInteger())
      ->check(InRange(1LL, static_cast<long long>(kMaxCountedFrames)));
}

int BenchInstructions(const std::string& map, std::int64_t frames, bool json) {
  CountSummary summary;
  summary.map_path = map;
  {
    // The world lives only in this block: its facts are copied out and its memory is released
    // before the counted runs begin.
    auto world = std::make_unique<World>();
    HeadlessPlatform platform(stderr);
    if (!LoadMap(*world, platform, map)) {
      PrintMapLoadNote("ai_test bench", map);
      return kExitLoadFailed;
    }
    summary.map_width = world->MapWidth;
    summary.map_height = world->MapHeight;
    summary.map_digest = MapDigest(*world);
  }
  // Read before the counted runs, so the load average does not include their work. No CPU is
  // passed because bench refuses --pin together with --instructions.
  summary.context = FigureContextOf(CurrentMachineFacts(std::nullopt), std::nullopt, std::time(nullptr));
  const std::string self = ProgramPath();
  // The tracer this process was given, so that the counted runs take the
  // same one ("auto" picks the same on this CPU).
  summary.count =
      CountInstructions(self.empty() ? AppPath() + "ai_test" : self, map, frames, std::string(TracerInUse()));
  if (!summary.count.error.empty()) {
    std::fprintf(stderr, "ai_test bench: --instructions: %s\n", summary.count.error.c_str());
    return kExitBadArguments;
  }
  // What ran under valgrind, which may be other than what auto picks here.
  if (!summary.count.tracer.empty()) summary.context.tracer = summary.count.tracer;
  Output out;
  // Missing phases are no failure. The note goes to stderr, so that standard output still holds
  // nothing but the summary.
  if (!summary.count.phases) {
    std::fprintf(stderr,
                 "ai_test bench: --instructions: the counted runs call no phase functions of the frame: the "
                 "frame's total only\n");
  }
  out.Write(json ? CountSummaryJson(summary) + "\n"
                 : CountSummaryLine(summary) + "\n" + CountPhaseLines(summary.count));
  return out.Finish() ? kExitOk : out.Report("bench");
}

}  // namespace vorlent
