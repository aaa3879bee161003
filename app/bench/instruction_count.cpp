#include "app/bench/instruction_count.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "app/bench/phase_count.h"
#include "ground/child_output.h"
#include "ground/child_process.h"
#include "ground/file_steps.h"

namespace vorlent {

namespace {

namespace fs = std::filesystem;

// `value` in `width` digits, zeros in front.
std::string Padded(std::uint64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// A folder of its own for the scenarios and valgrind's logs, removed when
// the count is done. Its name has the same length in every run: the counted
// program's heap holds the scenario's path, and a path a digit longer moved
// a run's count by tens of instructions, so that two counts of one build
// differed when their process ids differed in length.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    for (int attempt = 0; attempt < 100 && path_.empty() && !ec; ++attempt) {
      const fs::path candidate =
          base / ("ai_test-count-" + Padded(static_cast<std::uint64_t>(ProcessId()), 10) + "-" + Padded(attempt, 2));
      if (fs::create_directory(candidate, ec) && !ec) path_ = candidate;
    }
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The "Collected : N" of callgrind's log; -1 without one.
std::int64_t CollectedOf(const std::string& log) {
  const std::string marker = "Collected : ";
  const std::size_t at = log.rfind(marker);
  if (at == std::string::npos) return -1;
  try {
    return std::stoll(log.substr(at + marker.size()));
  } catch (const std::exception&) {
    return -1;
  }
}

std::string ReadSmallFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string whole = text.str();
  if (whole.size() > 64 * 1024) whole.erase(0, whole.size() - 64 * 1024);  // the end says what was counted
  return whole;
}

struct CountedRun {
  std::int64_t collected = -1;  // all instructions of the run; -1 with `error`
  std::optional<CalledPhaseCosts> phases;
};

// One counted run of `frames` frames.
CountedRun CountRun(const std::string& program, const fs::path& folder, const std::string& map, std::int64_t frames,
                    const std::string& tracer, std::string& error) {
  const fs::path scenario = folder / ("frames-" + std::to_string(frames) + ".json");
  const fs::path log = folder / ("valgrind-" + std::to_string(frames) + ".log");
  const fs::path costs = folder / ("callgrind-" + std::to_string(frames) + ".out");
  std::string text;
  try {
    text = nlohmann::json{{"map", map}, {"frames", frames}}.dump() + "\n";
  } catch (const nlohmann::json::exception&) {
    // JSON holds text only: a path of other bytes cannot be named in it.
    error = "the map's path is not UTF-8 text, which a scenario cannot name";
    return {};
  }
  {
    std::ofstream out(scenario, std::ios::binary);
    out << text;
    if (!out.flush()) {
      error = "cannot write the scenario " + scenario.string();
      return {};
    }
  }
  std::vector<std::string> argv = {
      "valgrind", "--tool=callgrind", "--callgrind-out-file=" + costs.string(), "--log-file=" + log.string(), program,
      "run",      scenario.string()};
  if (!tracer.empty()) argv.insert(argv.end(), {"--tracer", tracer});
  // The state printed is no part of the count: read and dropped.
  const ChildRun run = RunChild(argv, 0);
  if (!run.started) {
    error = run.error + " (valgrind counts the instructions: apt-get install valgrind)";
    return {};
  }
  if (!run.error.empty() || run.status != 0) {
    error = program + " run of " + std::to_string(frames) + " frames under valgrind " +
            (run.signal != 0 ? "was ended by signal " + std::to_string(run.signal)
                             : "exited with status " + std::to_string(run.status)) +
            (run.err.empty() ? "" : ": " + TailForMessage(run.err, run.err_bytes));
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return {};
  }
  CountedRun counted;
  counted.collected = CollectedOf(ReadSmallFile(log));
  if (counted.collected < 0) {
    error = "valgrind's log " + log.string() + " holds no count";
    return counted;
  }
  std::ifstream in(costs, std::ios::binary);
  counted.phases = PhaseCallCosts(in);
  return counted;
}

// The phases of the N frames from the runs of N and 2N, or nothing when a
// run lacks them or the differences make no frame (a phase counted less in
// the longer run, or the phases beyond the frame's total).
std::optional<std::array<std::int64_t, kFramePhaseCount>> PhaseDifference(const CountedRun& once,
                                                                          const CountedRun& twice,
                                                                          std::int64_t instructions) {
  if (!once.phases || !twice.phases) return std::nullopt;
  std::array<std::int64_t, kFramePhaseCount> phases{};
  std::int64_t called = 0;
  for (int i = 0; i < kCalledPhaseCount; ++i) {
    phases[i] = (*twice.phases)[i] - (*once.phases)[i];
    if (phases[i] < 0) return std::nullopt;
    called += phases[i];
  }
  if (called > instructions) return std::nullopt;
  phases[static_cast<int>(FramePhase::kYield)] = instructions - called;
  return phases;
}

std::string ValgrindVersion() {
  const ChildRun run = RunChild({"valgrind", "--version"}, 4096);
  if (!run.started || run.status != 0) return "";
  std::string version = run.out.substr(0, run.out.find('\n'));
  return version.size() > 100 ? version.substr(0, 100) : version;
}

// The tracer `program` runs under valgrind when given `tracer` (empty:
// auto), from its `--version --verbose`; empty when it does not say.
std::string TracerUnderValgrind(const std::string& program, const std::string& tracer) {
  if (!tracer.empty() && tracer != "auto") return tracer;
  const ChildRun run = RunChild({"valgrind", "--tool=none", "-q", program, "--version", "--verbose"}, 4096);
  if (!run.started || run.status != 0) return "";
  const std::string marker = "\ntracer ";
  const std::size_t at = run.out.find(marker);
  if (at == std::string::npos) return "";
  const std::size_t start = at + marker.size();
  const std::string name = run.out.substr(start, run.out.find('\n', start) - start);
  return name.size() <= 32 ? name : "";
}

}  // namespace

InstructionCount CountInstructions(const std::string& program, const std::string& map, std::int64_t frames,
                                   const std::string& tracer) {
  InstructionCount count;
  count.frames = frames;
  count.valgrind = ValgrindVersion();
  if (count.valgrind.empty()) {
    count.error = "valgrind, which counts the instructions, cannot be run (Debian: apt-get install valgrind)";
    return count;
  }
  const ScratchFolder folder;
  if (folder.path().empty()) {
    count.error = "cannot make a folder for the counted runs in the temporary folder";
    return count;
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(map, ec);
  const std::string map_path = ec ? map : absolute.string();
  const CountedRun once = CountRun(program, folder.path(), map_path, frames, tracer, count.error);
  if (once.collected < 0) return count;
  const CountedRun twice = CountRun(program, folder.path(), map_path, 2 * frames, tracer, count.error);
  if (twice.collected < 0) return count;
  if (twice.collected <= once.collected) {
    count.error = "the run of " + std::to_string(2 * frames) + " frames counted no more than that of " +
                  std::to_string(frames) + ": no count of frames to give";
    return count;
  }
  count.instructions = twice.collected - once.collected;
  count.phases = PhaseDifference(once, twice, count.instructions);
  count.tracer = TracerUnderValgrind(program, tracer);
  return count;
}

std::optional<std::array<double, kFramePhaseCount>> PhasesPerFrame(const InstructionCount& count) {
  if (!count.phases) return std::nullopt;
  std::array<double, kFramePhaseCount> per_frame{};
  for (int i = 0; i < kFramePhaseCount; ++i) per_frame[i] = count.PerFrame((*count.phases)[i]);
  return per_frame;
}

}  // namespace vorlent
