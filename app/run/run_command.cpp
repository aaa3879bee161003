// ai_test run SCENARIO.json [--png FILE] [--every N --frames DIR] [--route T] [--scale S]
// [--expect STATE.json]
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "app/cli/command_help.h"
#include "app/cli/command_line.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/file_text.h"
#include "app/cli/json_read.h"
#include "app/cli/map_load_note.h"
#include "app/cli/output.h"
#include "app/cli/tracer_option.h"
#include "app/run/run_pictures.h"
#include "app/run/scenario.h"
#include "app/run/scenario_run.h"
#include "app/run/state_compare.h"
#include "app/run/state_json.h"

namespace vorlent {

namespace {

// Carries out one run from command line to exit status. RunCommand parses the arguments into
// RunArgs and refuses picture options that cannot work, then Run reads the scenario and, with
// --expect, the state to compare with, both before the first frame. The frames then run on the
// scenario's own world, with pictures drawn along the way if any were asked for. The state is
// printed in every run that gets past loading, even one ended by a run-time error, and only then
// is the exit status chosen.
struct RunArgs {
  std::string scenario_path;
  PictureArgs pictures;
  std::string expect_path;  // empty: no comparison
};

// At most this many differences are listed, then their count.
constexpr std::size_t kListedDifferences = 20;
// A printed state is the map and twelve route grids as text; one larger than
// this is no state `run` printed for a map it can hold.
constexpr std::uint64_t kMaxStateBytes = 1024ull * 1024 * 1024;

// The state STATE.json holds; nullopt after the reason was printed.
std::optional<nlohmann::json> ReadExpectedState(const std::string& path) {
  std::string text;
  if (!ReadInputFile("ai_test run", path, kMaxStateBytes, text)) return std::nullopt;
  nlohmann::json state;
  try {
    // MatchesExpected reads the printed state with the same option, so both sides of the
    // comparison have the same form in memory.
    state = ReadJson(text, {.pack_byte_rows = true});
  } catch (const JsonRefused& e) {
    std::cerr << "ai_test run: " << EchoedInput(path, 200) << ": not a state as run prints it: " << e.what() << "\n";
    return std::nullopt;
  }
  // Text such as "[]" or "3" is valid JSON and gets past the parser, so it is refused here.
  if (!state.is_object()) {
    std::cerr << "ai_test run: " << EchoedInput(path, 200) << ": not a state as run prints it (a JSON object)\n";
    return std::nullopt;
  }
  return state;
}

// Lists the differences on stderr; true when there were none.
bool MatchesExpected(const nlohmann::json& expected, std::string& printed) {
  // The new state is compared after a trip through its own JSON text, as the expected one was, not
  // straight from the world.
  nlohmann::json got = ReadJson(printed, {.pack_byte_rows = true});
  // The swap gives the text's memory back before the comparison, since the parsed copy is all that
  // is needed from here on. The caller's string is empty afterwards.
  std::string().swap(printed);
  const StateDifferences diff = CompareStates(expected, got, kListedDifferences);
  if (!diff.members.empty()) {
    // The top-level members first, so that many differences in one cannot
    // hide that another differs too.
    constexpr std::size_t kNamesBytes = 160;
    std::string names;
    std::size_t named = 0;
    for (; named < diff.members.size(); ++named) {
      // The first name is taken whatever its length, so the line always names something. The
      // separator is not counted: with 150 bytes so far a 10-byte name still fits, making 162 with
      // its ", ", while an 11-byte name ends the list.
      if (named != 0 && names.size() + diff.members[named].size() > kNamesBytes) break;
      names += (named == 0 ? "" : ", ") + diff.members[named];
    }
    if (named < diff.members.size()) names += " and " + std::to_string(diff.members.size() - named) + " more";
    std::cerr << "ai_test run: the state differs in " << names << "\n";
  }
  for (const std::string& line : diff.lines) std::cerr << line << "\n";
  // The count covers the differences that were not listed too: 27 found and 20 listed print "and 7
  // more differences (27 in all)".
  if (diff.count > diff.lines.size())
    std::cerr << "and " << diff.count - diff.lines.size() << " more differences (" << diff.count << " in all)\n";
  return diff.count == 0;
}

// Returns the exit status. When several things go wrong the earlier return wins: a failed output
// comes before a failed picture, and that before a differing state or a run-time error.
int Run(const RunArgs& args) {
  const std::string& scenario_path = args.scenario_path;
  std::string refusal;
  std::optional<Scenario> read = ReadScenarioFile(scenario_path, refusal);
  if (!read) {
    std::cerr << "ai_test run: " << refusal << "\n";
    return kExitBadArguments;
  }
  Scenario& scenario = *read;
  std::optional<nlohmann::json> expected;
  // Without --expect this stays empty, and its being set is what later turns on the copying and
  // the comparison.
  if (!args.expect_path.empty() && !(expected = ReadExpectedState(args.expect_path))) return kExitBadArguments;

  World& world = scenario.world;
  ScriptPlatform platform(scenario.keys);
  // For "examples/duel.json" this is "examples"; for a bare "duel.json" it is empty, and a
  // relative map path then starts at the current directory.
  const std::filesystem::path folder = std::filesystem::path(scenario_path).parent_path();
  if (!LoadScenarioMapFile(scenario, world, platform, folder)) {
    for (const std::string& message : platform.boxes) std::cerr << message << "\n";
    // Only a map file can fail to load; its path is the scenario's folder and "map".
    std::cerr << MapLoadNote("ai_test run", (folder / std::get<std::string>(scenario.map)).string()) << "\n";
    return kExitLoadFailed;
  }
  // Without pictures the plain runner runs.
  std::optional<RunPictures> pictures;
  // Prepare must come before the first frame, because it creates the folder the frame pictures go
  // into.
  if (args.pictures.any()) pictures.emplace(args.pictures).Prepare();
  const RunOutcome outcome = pictures ? RunScenario(scenario, platform, scenario.frames,
                                                    [&](std::int32_t frame) { pictures->AfterFrame(world, frame); })
                                      : RunScenario(scenario, platform, scenario.frames);
  // Called after a run-time error as well, so --png then shows the state at the error.
  if (pictures) pictures->Final(world, outcome.frames, outcome.failure);

  Output out;
  std::string printed;  // kept only for a comparison
  WriteStateJson(world, outcome.frames, outcome.failure, [&](std::string_view part) {
    out.Write(part);
    if (expected) printed += part;
  });
  out.Write("\n");
  if (!out.Finish()) return out.Report("run");
  if (outcome.failure) std::cerr << outcome.failure->report << "\n";
  // A failed picture is reported only now, after the state has been printed in full; the
  // comparison is then skipped.
  if (pictures && !pictures->error().empty()) {
    std::cerr << "ai_test run: " << pictures->error() << "\n";
    return kExitOutputFailed;
  }
  // With a state to expect, a run-time error that it holds too is no fault.
  if (expected) return MatchesExpected(*expected, printed) ? kExitOk : kExitStateDiffers;
  return outcome.failure ? kExitRunError : kExitOk;
}

// The options keep references to the members of `p` and fill them during parsing, so `p` must
// outlive the parse.
void AddPictureOptions(CLI::App& app, PictureArgs& p) {
  app.add_option("--png", p.png, "picture of the state after the run (or at its run-time error)")->option_text("FILE");
  auto* every = app.add_option("--every", p.every, "a picture after every N-th frame (with --frames)")
                    ->option_text("N")
                    ->check(DecimalInteger())
                    ->check(InRange(1LL, INT32_MAX));
  auto* dir = app.add_option("--frames", p.frames_dir, "folder of the frame pictures, frame-NNNNNN.png (with --every)")
                  ->option_text("DIR");
  // Each option requires the other, so --every 5 without --frames is refused, as is a folder
  // without a frame step.
  every->needs(dir);
  dir->needs(every);
  // The range starts at 1, which leaves 0, the default, to mean that no overlay was asked for.
  app.add_option("--route", p.route, "overlay tank T's route grid, T in 1.." + std::to_string(kTanks))
      ->option_text("T")
      ->check(DecimalInteger())
      ->check(InRange(1LL, kTanks));
  app.add_option("--scale", p.scale, "image pixels per game pixel, 1.." + std::to_string(kMaxPictureScale))
      ->option_text("S")
      ->check(DecimalInteger())
      ->check(InRange(1LL, kMaxPictureScale));
}

}  // namespace

int RunCommand(int argc, char** argv) {
  CLI::App app{"Runs frames of the game on a world set up from a scenario and prints the state as JSON", "ai_test run"};
  RunArgs args;
  app.add_option("SCENARIO", args.scenario_path, "the scenario file (JSON)")->required();
  AddPictureOptions(app, args.pictures);
  app.add_option("--expect", args.expect_path,
                 "compare the state with STATE.json (what run printed before): exit 5 and the differences on "
                 "stderr when they differ")
      ->option_text("STATE.json");
  AddTracerOption(app);
  UseCommandHelp(app, {{"ai_test run SCENARIO.json [--png FILE] [--every N --frames DIR] [--route T] [--scale S]",
                        "ai_test run SCENARIO.json --expect STATE.json"},
                       {},
                       {{"ai_test run examples/duel.json", "the state after the duel's frames, as one JSON object"},
                        {"ai_test run examples/duel.json --every 11 --frames /tmp/duel --scale 2",
                         "the same, and a picture of every 11th frame in /tmp/duel"},
                        {"ai_test run examples/session-duel.json --expect examples/session-duel.state.json",
                         "replays a session recorded in the view and compares the state with the one it reached"}},
                       {StandardExit(kExitOk),
                        StandardExit(kExitLoadFailed),
                        {kExitBadArguments, "bad arguments or a refused scenario (one line naming the member)"},
                        {kExitRunError, "a run-time error ended the run (the state is printed, the report on stderr)"},
                        StandardExit(kExitOutputFailed),
                        {kExitStateDiffers, "--expect: the state differs (one line per differing member on stderr)"}}});
  // A status here means the command line has already settled the outcome, and nothing is run.
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;
  const PictureArgs& p = args.pictures;
  // An explicit --scale 1 equals the default and does not count as drawing, so it is accepted
  // without a picture; --route 3 alone counts and is refused below.
  const bool drawing = p.any() || p.route != 0 || p.scale != 1;
  // Tested first, so that a build that cannot draw says so instead of asking for --png.
  if (drawing && !RunPicturesAvailable()) return RefuseArguments(app, kNoRunPictures);
  if (!p.any() && drawing) return RefuseArguments(app, "--route and --scale need --png or --every");
  return Run(args);
}

}  // namespace vorlent
