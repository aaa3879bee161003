// ai_test compare OLD NEW [--threshold PCT] [--fail-slower PCT] [--json]
#include <cstdio>

#include "app/cli/command_help.h"
#include "app/cli/command_line.h"
#include "app/cli/exit_status.h"
#include "app/cli/file_text.h"
#include "app/cli/output.h"
#include "app/commands.h"
#include "app/compare/compare_report.h"
#include "app/compare/comparison.h"
#include "app/compare/figure_file.h"

namespace vorlent {

namespace {

// Exit status when --fail-slower finds NEW slower than allowed.
constexpr int kExitSlower = 1;

struct CompareOptions {
  std::string old_path, new_path;
  double threshold_pct = 2;
  double fail_slower_pct = 0;
  bool fail_slower = false;
  bool json = false;
};

// A day of bench --json lines is a few megabytes; more is no figure file.
constexpr std::uint64_t kMaxFigureFileBytes = 64 * 1024 * 1024;

bool ReadFigures(const std::string& path, FigureFile& file) {
  std::string text, error;
  if (!ReadInputFile("ai_test compare", path, kMaxFigureFileBytes, text)) return false;
  if (!ParseFigureFile(path, text, file, error)) {
    std::fprintf(stderr, "ai_test compare: %s\n", error.c_str());
    return false;
  }
  for (const std::string& note : file.notes) std::fprintf(stderr, "ai_test compare: %s\n", note.c_str());
  return true;
}

const MapFigures* Find(const FigureFile& file, const std::string& key) {
  for (const MapFigures& map : file.maps) {
    if (map.key == key) return &map;
  }
  return nullptr;
}

void NoteMapsOnlyIn(const FigureFile& file, const FigureFile& other, const char* which) {
  for (const MapFigures& map : file.maps) {
    if (Find(other, map.key) == nullptr)
      std::fprintf(stderr, "ai_test compare: map %s only in %s\n", map.key.c_str(), which);
  }
}

int RunCompare(const CompareOptions& options) {
  FigureFile old_file, new_file;
  if (!ReadFigures(options.old_path, old_file) || !ReadFigures(options.new_path, new_file)) {
    return kExitBadArguments;
  }
  NoteMapsOnlyIn(old_file, new_file, "OLD");
  NoteMapsOnlyIn(new_file, old_file, "NEW");
  int status = kExitOk;
  bool compared = false;
  Output out;
  for (const MapFigures& old_map : old_file.maps) {
    const MapFigures* new_map = Find(new_file, old_map.key);
    if (new_map == nullptr) continue;
    compared = true;
    const Comparison c = CompareFigures(old_map.key, old_map.figures, new_map->figures, options.threshold_pct / 100);
    out.Write((options.json ? ComparisonJson(c) : ComparisonLine(c)) + "\n");
    if (TooFewFigures(c)) {
      std::fprintf(stderr, "ai_test compare: map %s: too few figures after warm-up (OLD %zu, NEW %zu) to tell\n",
                   c.map.c_str(), c.old_count, c.new_count);
    }
    if (options.fail_slower && SlowerBeyond(c, options.fail_slower_pct / 100)) {
      std::fprintf(stderr, "ai_test compare: map %s: NEW is slower than OLD by more than %g%% (ratio %.3f, p %.3g)\n",
                   c.map.c_str(), options.fail_slower_pct, *c.ratio, c.test->p);
      status = kExitSlower;
    }
  }
  if (!out.Finish()) return out.Report("compare");
  if (!compared) {
    std::fprintf(stderr, "ai_test compare: %s and %s have no map in common\n", options.old_path.c_str(),
                 options.new_path.c_str());
    return kExitBadArguments;
  }
  return status;
}

}  // namespace

int CompareCommand(int argc, char** argv) {
  CLI::App app{"Compares the bench figures of two builds, map by map", "ai_test compare"};
  CompareOptions options;
  app.add_option("OLD", options.old_path, "bench --json (or sweep --json) output of the old build")
      ->required()
      ->option_text("FILE");
  app.add_option("NEW", options.new_path, "the same of the new build")->required()->option_text("FILE");
  app.add_option("--threshold", options.threshold_pct, "smallest change in percent that counts, 0..100 (default 2)")
      ->option_text("PCT")
      ->check(InRange(0.0, 100.0));
  CLI::Option* fail = app.add_option("--fail-slower", options.fail_slower_pct,
                                     "exit 1 when NEW is significantly slower by more than PCT percent")
                          ->option_text("PCT")
                          ->check(InRange(0.0, 100.0));
  app.add_flag("--json", options.json, "one JSON object per map");
  UseCommandHelp(
      app, {{"ai_test compare OLD NEW [--threshold PCT] [--fail-slower PCT] [--json]"},
            {},
            {{"ai_test compare old.jsonl new.jsonl", "per map: the ratio NEW/OLD, its interval, p and a verdict"},
             {"ai_test compare old.jsonl new.jsonl --fail-slower 5", "for CI: exit 1 when NEW is slower by over 5%"}},
            {StandardExit(kExitOk),
             {1, "under --fail-slower: NEW is significantly slower by more than PCT"},
             {kExitBadArguments, "bad arguments, or a file that cannot be read or is malformed (file and line named)"},
             StandardExit(kExitOutputFailed)}});
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;
  options.fail_slower = fail->count() > 0;
  return RunCompare(options);
}

}  // namespace vorlent
