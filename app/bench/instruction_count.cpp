#include "app/bench/instruction_count.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "app/cli/child_process.h"
#include "app/cli/output_tail.h"
#include "app/cli/system.h"

namespace vorlent {

namespace {

namespace fs = std::filesystem;

// A folder of its own for the scenarios and valgrind's logs, removed when
// the count is done.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    for (int attempt = 0; attempt < 100 && path_.empty() && !ec; ++attempt) {
      const fs::path candidate =
          base / ("ai_test-count-" + std::to_string(ProcessId()) + "-" + std::to_string(attempt));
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

// All instructions of one counted run of `frames` frames; -1 with `error`.
std::int64_t CountedRun(const std::string& program, const fs::path& folder, const std::string& map, std::int64_t frames,
                        const std::string& tracer, std::string& error) {
  const fs::path scenario = folder / ("frames-" + std::to_string(frames) + ".json");
  const fs::path log = folder / ("valgrind-" + std::to_string(frames) + ".log");
  std::string text;
  try {
    text = nlohmann::json{{"map", map}, {"frames", frames}}.dump() + "\n";
  } catch (const nlohmann::json::exception&) {
    // JSON holds text only: a path of other bytes cannot be named in it.
    error = "the map's path is not UTF-8 text, which a scenario cannot name";
    return -1;
  }
  {
    std::ofstream out(scenario, std::ios::binary);
    out << text;
    if (!out.flush()) {
      error = "cannot write the scenario " + scenario.string();
      return -1;
    }
  }
  std::vector<std::string> argv = {
      "valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", "--log-file=" + log.string(), program,
      "run",      scenario.string()};
  if (!tracer.empty()) argv.insert(argv.end(), {"--tracer", tracer});
  // The state printed is no part of the count: read and dropped.
  const ChildRun run = RunChild(argv, 0);
  if (!run.started) {
    error = run.error + " (valgrind counts the instructions: apt-get install valgrind)";
    return -1;
  }
  if (!run.error.empty() || run.status != 0) {
    error = program + " run of " + std::to_string(frames) + " frames under valgrind " +
            (run.signal != 0 ? "was ended by signal " + std::to_string(run.signal)
                             : "exited with status " + std::to_string(run.status)) +
            (run.err.empty() ? "" : ": " + TailForMessage(run.err, run.err_bytes));
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return -1;
  }
  const std::int64_t collected = CollectedOf(ReadSmallFile(log));
  if (collected < 0) error = "valgrind's log " + log.string() + " holds no count";
  return collected;
}

std::string ValgrindVersion() {
  const ChildRun run = RunChild({"valgrind", "--version"}, 4096);
  if (!run.started || run.status != 0) return "";
  std::string version = run.out.substr(0, run.out.find('\n'));
  return version.size() > 100 ? version.substr(0, 100) : version;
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
  const std::int64_t once = CountedRun(program, folder.path(), map_path, frames, tracer, count.error);
  if (once < 0) return count;
  const std::int64_t twice = CountedRun(program, folder.path(), map_path, 2 * frames, tracer, count.error);
  if (twice < 0) return count;
  if (twice <= once) {
    count.error = "the run of " + std::to_string(2 * frames) + " frames counted no more than that of " +
                  std::to_string(frames) + ": no count of frames to give";
    return count;
  }
  count.instructions = twice - once;
  return count;
}

}  // namespace vorlent
