// ai_test compare OLD NEW [--threshold PCT] [--fail-slower PCT] [--json]
// ai_test compare --run OLD_PROGRAM [--rounds N] [--seconds S] [--map FILE]... [--pin CPU] [--tracer T] [--json]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ai/route_trace.h"
#include "app/bench/bench_instructions.h"
#include "app/bench/instruction_count.h"
#include "app/cli/app_path.h"
#include "app/cli/command_help.h"
#include "app/cli/command_line.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/output.h"
#include "app/compare/bench_rounds.h"
#include "app/compare/compare_report.h"
#include "app/compare/comparison.h"
#include "app/compare/context_check.h"
#include "app/compare/figure_file.h"
#include "ground/program_path.h"
#include "sim/test_run.h"

namespace vorlent {

namespace {

// Exit status when --fail-slower finds NEW slower than allowed.
constexpr int kExitSlower = 1;

// CompareCommand fills this from the command line, and RunCompare then adds the two program paths,
// the default map and the header's names. An empty run_program is what selects the reading of two
// files; otherwise old_path and new_path go unused.
struct CompareOptions {
  std::string old_path, new_path;
  double threshold_pct = 2;
  double fail_slower_pct = 0;
  // Kept apart from the percentage because 0 is a limit one can ask for: --fail-slower 0 is not
  // the same as no --fail-slower.
  bool fail_slower = false;
  bool json = false;
  std::string run_program;  // --run: measure instead of reading files
  BenchRounds rounds;
  std::string old_name, new_name;  // the header's names of the two sides
  bool instructions = false;       // --run counts instructions instead of timing rounds
  std::int64_t frames = kDefaultCountedFrames;
};

bool ReadFigures(const std::string& path, FigureFile& file) {
  std::string error;
  if (!ReadFigureFile(path, file, error)) {
    std::fprintf(stderr, "ai_test compare: %s\n", error.c_str());
    return false;
  }
  return true;
}

// The phases of two counts of a map, where both sides counted them; where a
// side did not (a build whose frame step has its phases inlined), the total
// only, and a line on stderr says so.
void ComparePhases(Comparison& c, const MapFigures& old_map, const MapFigures& new_map, double threshold) {
  // Phases are paired by their index, which also picks the name, so both counts and
  // kFramePhaseNames have to keep one order.
  if (old_map.phases_per_frame && new_map.phases_per_frame) {
    for (int i = 0; i < kFramePhaseCount; ++i) {
      c.phases.push_back(CompareCounts(kFramePhaseNames[i], (*old_map.phases_per_frame)[i],
                                       (*new_map.phases_per_frame)[i], threshold));
    }
    return;
  }
  const char* which = !old_map.phases_per_frame && !new_map.phases_per_frame ? "neither side counted the phases"
                      : !old_map.phases_per_frame                            ? "OLD counted no phases"
                                                                             : "NEW counted no phases";
  std::fprintf(stderr, "ai_test compare: map %s: %s of the frame: the frame's total only\n", old_map.key.c_str(),
               which);
}

// Called once each way round, with the files swapped. It only tells of the map: the exit status
// stays as it is as long as some other map can be compared.
void NoteMapsOnlyIn(const FigureFile& file, const FigureFile& other, const char* which) {
  for (const MapFigures& map : file.maps) {
    if (other.Find(map.key) == nullptr)
      std::fprintf(stderr, "ai_test compare: map %s only in %s\n", map.key.c_str(), which);
  }
}

// Said once for all the maps in common, before their lines.
void WarnOfOtherContexts(const FigureFile& old_file, const FigureFile& new_file) {
  // Only maps found in both files are merged, so the context of a map that is not compared cannot
  // raise a warning.
  RunContexts old_side, new_side;
  for (const MapFigures& old_map : old_file.maps) {
    const MapFigures* new_map = new_file.Find(old_map.key);
    if (new_map == nullptr) continue;
    MergeContexts(old_side, old_map.contexts);
    MergeContexts(new_side, new_map->contexts);
  }
  for (const std::string& difference : ContextDifferences(old_side, new_side))
    std::fprintf(stderr, "ai_test compare: warning: %s\n", difference.c_str());
}

// The "WxH" of a map key ("NAME WxH DIGEST", "NAME WxH" or "WxH"), and
// whether a digest follows it.
struct KeySize {
  // Empty when the key holds no size where one is expected.
  std::string size;
  bool digest = false;
};
// Splits the key at its spaces and looks for the size from the end, since a file name may hold
// spaces itself. "my map 64x48 ab12" gives the words my, map, 64x48 and ab12; the last is no size
// but the one before it is, so the result is 64x48 with a digest.
KeySize SizeOfKey(const std::string& key) {
  std::vector<std::string> words;
  // With no further space, find gives npos and min turns that into the key's length: the last word
  // is still taken, and `at` then lies one past the length, which ends the loop. An empty key
  // gives one empty word, which is no size.
  for (std::size_t at = 0; at <= key.size();) {
    const std::size_t space = std::min(key.find(' ', at), key.size());
    words.push_back(key.substr(at, space - at));
    at = space + 1;
  }
  const auto is_size = [](const std::string& word) {
    // Takes exactly one x with digits on both sides: 64x48 passes, while x48, 64x and 1x2x3 do
    // not.
    const std::size_t x = word.find('x');
    return x != std::string::npos && x > 0 && x + 1 < word.size() &&
           word.find_first_not_of("0123456789x") == std::string::npos && word.find('x', x + 1) == std::string::npos;
  };
  // The last word is tried first, so a key that ends in its size counts as having no digest, even
  // if the word before it looks like a size too.
  if (!words.empty() && is_size(words.back())) return {words.back(), false};
  if (words.size() >= 2 && is_size(words[words.size() - 2])) return {words[words.size() - 2], true};
  return {};
}

// Two files of one map each, of one size, where one names no digest (an
// older build's bench wrote none): most likely the same map, so NEW's is
// named as OLD's, with a warning. True when it did so.
bool MatchSingleMaps(const FigureFile& old_file, FigureFile& new_file) {
  // The caller has already found that the two keys differ. With more than one map on a side, a
  // size alone could not tell which belongs to which.
  if (old_file.maps.size() != 1 || new_file.maps.size() != 1) return false;
  const std::string& old_key = old_file.maps[0].key;
  const std::string new_key = new_file.maps[0].key;
  const KeySize old_size = SizeOfKey(old_key), new_size = SizeOfKey(new_key);
  // Two digests under different keys are left alone, as both files then say for themselves which
  // map they hold. Keys without a size are never matched, or two empty sizes would count as equal.
  if (old_size.size.empty() || old_size.size != new_size.size || (old_size.digest && new_size.digest)) return false;
  std::fprintf(stderr,
               "ai_test compare: warning: taking OLD's map %s and NEW's map %s for one map: they are of one size, "
               "and a file without a digest cannot tell more (compare --run names both sides' map alike)\n",
               old_key.c_str(), new_key.c_str());
  // The index leads from a key to its place in maps, so it is rebuilt together with the key;
  // otherwise a lookup by OLD's key would still miss the map.
  new_file.maps[0].key = old_key;
  new_file.index.clear();
  new_file.index.emplace(old_key, 0);
  return true;
}

// With --run, each map's ratio comes from the rounds' pairs.
int CompareFiles(const CompareOptions& options, const FigureFile& old_file, const FigureFile& new_file,
                 const RoundRatios* ratios) {
  for (const FigureFile* file : {&old_file, &new_file})
    for (const std::string& note : file->notes) std::fprintf(stderr, "ai_test compare: %s\n", note.c_str());
  NoteMapsOnlyIn(old_file, new_file, "OLD");
  NoteMapsOnlyIn(new_file, old_file, "NEW");
  WarnOfOtherContexts(old_file, new_file);
  int status = kExitOk;
  // Set at the first map that gets a comparison. It decides whether the header is still due and,
  // after the loop, whether there was anything to compare.
  bool compared = false;
  Output out;
  for (const MapFigures& old_map : old_file.maps) {
    const MapFigures* new_map = new_file.Find(old_map.key);
    if (new_map == nullptr) continue;
    // Counts are used only when both sides have one, and then they go before any timed figures the
    // maps may hold as well.
    const bool counts = old_map.instructions_per_frame && new_map->instructions_per_frame;
    // One side has a count and there are no timed figures on both sides to fall back on. If both
    // do have figures, the map is compared by those and the lone count is ignored.
    if (!counts && (old_map.figures.empty() || new_map->figures.empty()) &&
        (old_map.instructions_per_frame || new_map->instructions_per_frame)) {
      std::fprintf(stderr, "ai_test compare: map %s: %s holds an instruction count, %s timed figures: not compared\n",
                   old_map.key.c_str(), old_map.instructions_per_frame ? "OLD" : "NEW",
                   old_map.instructions_per_frame ? "NEW" : "OLD");
      continue;
    }
    // Written late, with the first map compared, so that files without a common map leave standard
    // output empty. JSON output gets no header, which keeps each line an object of its own.
    if (!compared && !options.json) out.Write("OLD " + options.old_name + "; NEW " + options.new_name + "\n");
    compared = true;
    // The options are in percent, the comparisons take fractions: the default of 2 becomes 0.02.
    const double threshold = options.threshold_pct / 100;
    Comparison c;
    if (counts) {
      c = CompareCounts(old_map.key, *old_map.instructions_per_frame, *new_map->instructions_per_frame, threshold);
      ComparePhases(c, old_map, *new_map, threshold);
    } else if (ratios != nullptr) {
      // A map has no entry when no round gave a steady median on both sides, as after an early
      // interrupt. It is then compared with an empty list of pairs.
      const auto pairs = ratios->find(old_map.key);
      c = CompareRounds(old_map.key, old_map.figures, new_map->figures,
                        pairs != ratios->end() ? pairs->second : std::vector<double>{}, threshold);
    } else {
      c = CompareFigures(old_map.key, old_map.figures, new_map->figures, threshold);
    }
    // The phase lines go into the text form only; with --json the comparison is a single line for
    // each map.
    out.Write(options.json ? ComparisonJson(c) + "\n" : ComparisonLine(c) + "\n" + PhaseComparisonLines(c));
    // A slower map sets the status but does not end the loop, so the maps after it are still
    // compared and written.
    if (options.fail_slower && SlowerBeyond(c, options.fail_slower_pct / 100)) {
      if (c.counted) {
        std::fprintf(stderr,
                     "ai_test compare: map %s: NEW runs more instructions than OLD by more than %g%% (ratio %.3f)\n",
                     c.map.c_str(), options.fail_slower_pct, *c.ratio);
      } else {
        std::fprintf(stderr, "ai_test compare: map %s: NEW is slower than OLD by more than %g%% (ratio %.3f, p %.3g)\n",
                     c.map.c_str(), options.fail_slower_pct, *c.ratio, c.test->p);
      }
      status = kExitSlower;
    }
  }
  if (!compared) {
    // Nothing but the header would be written: no output at all.
    std::fprintf(stderr, "ai_test compare: %s and %s have no map in common%s\n",
                 options.run_program.empty() ? options.old_path.c_str() : "OLD",
                 options.run_program.empty() ? options.new_path.c_str() : "NEW",
                 options.run_program.empty()
                     ? "; to bench an older build against this one on the same maps, use compare --run OLD_PROGRAM"
                     : "");
    return kExitBadArguments;
  }
  // Comes before the status is returned, so a failed write is what the caller learns of, even when
  // a map was found slower.
  if (!out.Finish()) return out.Report("compare");
  return status;
}

// Both ways of getting figures end in CompareFiles. The options are changed on the way, because
// that function takes the sides' names from them.
int RunCompare(CompareOptions& options) {
  FigureFile old_file, new_file;
  if (!options.run_program.empty()) {
    options.rounds.old_program = options.run_program;
    // The program that runs, as the system started it.
    const std::string self = ProgramPath();
    // ProgramPath may give an empty string when the system does not tell; the program is then
    // looked for by name under AppPath.
    options.rounds.new_program = self.empty() ? AppPath() + "ai_test" : self;
    if (options.rounds.maps.empty()) options.rounds.maps.push_back(DefaultMapPath(DataFolder()));
    // Each program is run for its version before the first bench. One that tells nothing does not
    // stop the command here: its build is described as "no version told".
    const ProgramBuild old_build = AskBuild(options.rounds.old_program);
    const ProgramBuild new_build = AskBuild(options.rounds.new_program);
    std::fprintf(stderr, "ai_test compare: OLD %s: %s\n", options.rounds.old_program.c_str(),
                 BuildDescription(old_build).c_str());
    std::fprintf(stderr, "ai_test compare: NEW %s: %s\n", options.rounds.new_program.c_str(),
                 BuildDescription(new_build).c_str());
    options.old_name = options.rounds.old_program + " (" + BuildDescription(old_build) + ")";
    options.new_name = options.rounds.new_program + " (" + BuildDescription(new_build) + ")";
    if (options.instructions) {
      if (const int status = CountBothSides(options.rounds, options.frames, old_file, new_file); status != kExitOk)
        return status;
      // Each side's build type, as its program tells it.
      for (auto [file, build] : {std::pair{&old_file, &old_build}, std::pair{&new_file, &new_build}}) {
        // AskBuild keeps the whole line, so "build type Release" is cut to Release. The prefix is
        // there whenever the line is not empty, which keeps substr within its range.
        const std::string type = build->build_type.empty() ? "" : build->build_type.substr(std::strlen("build type "));
        for (MapFigures& map : file->maps)
          if (!type.empty()) map.contexts.build_types = {type};
      }
      // Counting has no rounds, hence no ratios of pairs to hand on.
      return CompareFiles(options, old_file, new_file, nullptr);
    }
    RoundRatios ratios;
    if (const int status = RunBenchRounds(options.rounds, old_file, new_file, ratios); status != kExitOk) return status;
    return CompareFiles(options, old_file, new_file, &ratios);
  }
  // The files are read in order and the first failure ends it, so NEW is not read when OLD cannot
  // be.
  if (!ReadFigures(options.old_path, old_file) || !ReadFigures(options.new_path, new_file)) return kExitBadArguments;
  // Tried only when OLD's single map is not found in NEW, and only for files that were read: with
  // --run both sides' maps are named by the same key already.
  if (old_file.maps.size() == 1 && new_file.Find(old_file.maps[0].key) == nullptr) MatchSingleMaps(old_file, new_file);
  options.old_name = options.old_path == "-" ? "(standard input)" : options.old_path;
  options.new_name = options.new_path == "-" ? "(standard input)" : options.new_path;
  return CompareFiles(options, old_file, new_file, nullptr);
}

}  // namespace

// The parser checks each option by itself; which options go together is checked by hand after it,
// and only then does RunCompare start any work.
int CompareCommand(int argc, char** argv) {
  CLI::App app{"Compares the bench figures of two builds, map by map", "ai_test compare"};
  CompareOptions options;
  // OLD and NEW are not marked as required, since --run goes without them. Their absence is
  // refused further down when --run is not given.
  app.add_option("OLD", options.old_path,
                 "bench --json (or sweep --json) output of the old build; - reads the standard input")
      ->option_text("FILE");
  app.add_option("NEW", options.new_path, "the same of the new build")->option_text("FILE");
  app.add_option("--threshold", options.threshold_pct, "smallest change in percent that counts, 0..100 (default 2)")
      ->option_text("PCT")
      ->check(InRange(0.0, 100.0));
  // The pointers to the options are kept for their count(), which tells an option that was given
  // from one left at its default.
  CLI::Option* fail = app.add_option("--fail-slower", options.fail_slower_pct,
                                     "exit 1 when NEW is significantly slower by more than PCT percent")
                          ->option_text("PCT")
                          ->check(InRange(0.0, 100.0));
  app.add_flag("--json", options.json, "one JSON object per map");
  CLI::Option* run = app.add_option("--run", options.run_program,
                                    "run OLD_PROGRAM's bench and this program's in turn instead of reading files")
                         ->option_text("OLD_PROGRAM");
  CLI::Option* rounds = app.add_option("--rounds", options.rounds.rounds, "with --run: rounds (default 5)")
                            ->option_text("N")
                            ->check(InRange(1LL, static_cast<long long>(kMaxRounds)));
  CLI::Option* seconds =
      app.add_option("--seconds", options.rounds.seconds, "with --run: seconds of each bench (default 3)")
          ->option_text("S")
          ->check(InRange(2LL, static_cast<long long>(kMaxRoundSeconds)));
  CLI::Option* maps = app.add_option("--map", options.rounds.maps,
                                     "with --run: a map to bench (default: the "
                                     "default map); may be given again");
  // TakeAll keeps the value of each --map. Without extra arguments each one takes a single file,
  // so in "--map a b" the b is read as OLD rather than as a second map.
  maps->option_text("FILE")->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)->allow_extra_args(false);
  CLI::Option* instructions =
      app.add_flag("--instructions", options.instructions,
                   "with --run: count both sides' instructions per frame (and per phase where both have "
                   "them) under valgrind instead of timing rounds");
  CLI::Option* frames =
      AddFramesOption(app, options.frames, "with --run --instructions: frames counted (default 100000)");
  // Held here rather than in the plan because 0 is a CPU too: the plan's optional is set only when
  // --pin was given.
  int pin_cpu = 0;
  CLI::Option* pin = app.add_option("--pin", pin_cpu, "with --run: both benches on this one CPU (0-based)")
                         ->option_text("CPU")
                         ->check(InRange(0LL, 4095LL));
  CLI::Option* tracer =
      app.add_option("--tracer", options.rounds.tracer,
                     "with --run: the route tracer both benches run (auto, literal, frontier, plain, avx2)")
          ->option_text("NAME")
          ->check(CLI::Validator(
              [](std::string& name) {
                // CLI11 takes an empty string from a validator as acceptance and any other text as
                // the reason for refusing the value.
                std::string refused;
                return UseTracer(name, refused) ? std::string() : refused;
              },
              "NAME"));
  UseCommandHelp(
      app, {{"ai_test compare OLD NEW [--threshold PCT] [--fail-slower PCT] [--json]",
             "ai_test compare --run OLD_PROGRAM [--rounds N] [--seconds S] [--map FILE]... [--json]"},
            {},
            {{"ai_test compare old.jsonl new.jsonl", "per map: the ratio NEW/OLD, its interval, p and a verdict"},
             {"ai_test compare old.jsonl new.jsonl --fail-slower 5", "for CI: exit 1 when NEW is slower by over 5%"},
             {"ai_test compare --run ../old/build/app/ai_test", "bench both programs in turn, 5 rounds of 3 s"}},
            {StandardExit(kExitOk),
             {1,
              "under --fail-slower: NEW is significantly slower by more than PCT (never on \"unclear\"); "
              "with --run also a map a bench could not load"},
             {kExitBadArguments, "bad arguments, or a file that cannot be read or is malformed (file and line named)"},
             StandardExit(kExitOutputFailed)}});
  // A status here means the command ends now. The counts below have their meaning only once this
  // call has parsed the arguments.
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;
  options.fail_slower = fail->count() > 0;
  if (pin->count() > 0) options.rounds.pin_cpu = pin_cpu;
  if (run->count() > 0) {
    // Positional arguments fill OLD first, so looking at OLD is enough to notice a file given
    // beside --run.
    if (!options.old_path.empty()) return RefuseArguments(app, "--run measures both sides itself: no OLD or NEW file");
    // An empty name has to be refused here, because RunCompare would take it for a command without
    // --run and go on to read files.
    if (options.run_program.empty()) return RefuseArguments(app, "--run needs a program");
    if (frames->count() > 0 && !options.instructions) return RefuseArguments(app, "--frames goes with --instructions");
    // The counts are added up, so a sum above 0 means at least one of these options was given,
    // even if its value equals the default.
    if (options.instructions && rounds->count() + seconds->count() + pin->count() > 0)
      return RefuseArguments(app, "--instructions counts frames exactly once: no --rounds, --seconds or --pin");
  } else {
    if (rounds->count() + seconds->count() + maps->count() + pin->count() + tracer->count() + instructions->count() +
            frames->count() >
        0)
      return RefuseArguments(app,
                             "--rounds, --seconds, --map, --pin, --tracer, --instructions and --frames go with --run");
    if (options.old_path.empty() || options.new_path.empty())
      return RefuseArguments(app, "needs OLD and NEW, two files of bench --json or sweep --json output");
    // Standard input can be read through only once, so the second side would find nothing left in
    // it.
    if (options.old_path == "-" && options.new_path == "-")
      return RefuseArguments(app, "only one of OLD and NEW can be the standard input (-)");
  }
  return RunCompare(options);
}

}  // namespace vorlent
