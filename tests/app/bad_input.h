// Rows of hostile command lines run through the real ai_test binary: each
// must end with its documented exit status and a clear error on stderr,
// never a crash, a sanitizer report or a hang.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "tests/app/run_ai_test.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_dir.h"
#include "tests/world/map_bytes.h"

namespace vorlent::testing {

struct BadInput {
  std::string label;
  std::vector<std::string> args;  // "@name" stands for the file `name` in the fixture folder
  int exit;
  std::string says;         // a piece of the error line
  RunOptions options = {};  // the time limit, where stdout goes, a memory limit
};

// AddressSanitizer reserves terabytes of address space, so a memory limit
// cannot be set under it; rows that need one are left out there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryLimitsWork = false;
#else
inline constexpr bool kMemoryLimitsWork = true;
#endif

// The fixture folder: files that each row can name.
class Fixtures {
 public:
  Fixtures() {
    dir_.Write("good.map", MapBytes(3, 3, "ok", {0, 0, 0, 0, 0, 0, 0, 0, 0}));
    dir_.Write("short.map", MapBytes(1, 1, "", {0}));  // 7 bytes
    dir_.Write("negative.map", MapBytes(-1, 2, "", {0, 0, 0, 0}));
    dir_.Write("negative-height.map", MapBytes(2, -300, "", {0, 0, 0, 0}));
    // 32767 x 32767 declared, four tile bytes present.
    dir_.Write("huge.map", MapBytes(32767, 32767, "", {0, 0, 0, 0}));
    const std::string bad_size = "size 40000 1\n";
    dir_.Write("bad-size.txt", std::vector<std::uint8_t>(bad_size.begin(), bad_size.end()));
    std::filesystem::create_directory(dir_.path() / "dir.map");
    // Files that are no regular files, and one that is far larger than it
    // holds on disk: none may be read without bound or wait on its open.
    ::mkfifo((dir_.path() / "fifo.map").c_str(), 0600);
    std::filesystem::create_symlink("/dev/zero", dir_.path() / "zero.map");
    std::filesystem::create_symlink("/dev/urandom", dir_.path() / "urandom.map");
    EXPECT_EQ(MakeSparse(dir_.path() / "sparse.map", std::uintmax_t{4} << 30), "");
    // A text map that declares 32767 x 32767 and holds one row.
    WriteText("huge.txt", "author \"x\"\nsize 32767 32767\ntiles chars\n#\n");
    WriteText("good.txt", "author \"x\"\nsize 2 1\ntiles chars\n#.\n");
    WriteText("good.json", "{\"map\": \"good.map\", \"frames\": 1}");
    // 16400 columns declared, more than a picture may have a side.
    dir_.Write("wide.map", MapBytes(16400, 1, "", {0, 0, 0, 0}));
  }
  std::string Expand(const std::string& arg) const {
    return arg.starts_with("@") ? (dir_.path() / arg.substr(1)).string() : arg;
  }
  const std::filesystem::path& dir() const { return dir_.path(); }
  std::string WriteText(const std::string& name, const std::string& text) const {
    return dir_.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  std::string WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    return dir_.Write(name, bytes);
  }

 private:
  TempDir dir_;
};

// The error is stderr's first line; after it only a usage hint may follow.
inline bool OnlyUsageAfterFirstLine(const std::string& err) {
  std::size_t at = err.find('\n');
  while (at != std::string::npos && at + 1 < err.size()) {
    const std::string_view line = std::string_view(err).substr(at + 1, err.find('\n', at + 1) - at - 1);
    if (!line.starts_with("usage:") && !line.starts_with(" ") && !line.starts_with("Run with --help")) return false;
    at = err.find('\n', at + 1);
  }
  return true;
}

// Checks one row's result: status, the error line and what it says.
inline void ExpectResult(const BadInput& row, const ProgramResult& r) {
  SCOPED_TRACE(row.label);
  ASSERT_FALSE(r.timed_out) << "hung";
  ASSERT_EQ(r.signal, 0) << "killed by signal, stderr:\n" << r.err;
  EXPECT_EQ(r.status, row.exit) << "stderr:\n" << r.err;
  // The bench warns of a busy machine before it starts: a note, not the error.
  std::string err = r.err;
  for (std::size_t at = err.find("ai_test bench: warning: ");
       at != std::string::npos && (at == 0 || err[at - 1] == '\n'); at = err.find("ai_test bench: warning: ", at))
    err.erase(at, err.find('\n', at) + 1 - at);
  ASSERT_FALSE(err.empty());
  ASSERT_EQ(err.back(), '\n');
  const std::string first = err.substr(0, err.find('\n'));
  // A run-time error in the tracer ends with the tracer's own report, whose
  // lines are CR LF by design; every other error is one line.
  const bool tracer_report = row.exit == 3 && err.ends_with("\r\nModule: mdlAI\r\nProc: AI_Trace_Route\n");
  // The loader's line names no file; the command's one line after it does.
  if (row.exit == 1 && first.starts_with("Error ")) {
    const std::string note = err.substr(first.size() + 1);
    EXPECT_EQ(note.rfind("ai_test " + row.args[0] + ": cannot load the map ", 0), 0u) << err;
    EXPECT_EQ(note.find('\n'), note.size() - 1) << "more than one line after the loader's:\n" << err;
  } else if (!tracer_report && row.exit != 5) {  // 5: a line per difference follows
    EXPECT_TRUE(OnlyUsageAfterFirstLine(err)) << "more than the error and its usage:\n" << r.err.substr(0, 2000);
    EXPECT_EQ(first.find('\r'), std::string::npos) << first;
  }
  EXPECT_NE(first.find(row.says), std::string::npos) << "error line: " << first.substr(0, 400);
  // However long the input it names, a refusal is a short line.
  EXPECT_LE(first.size(), 300u) << first.substr(0, 400);
  // A run that ends in an error or finds its state differs still prints it.
  if (row.exit != 0 && row.exit != 3 && row.exit != 5 && !row.options.stdout_reader_leaves) {
    EXPECT_TRUE(r.out.empty()) << "stdout on a refusal:\n" << r.out.substr(0, 200);
  }
}

// Runs the rows, a few at a time so that a long table stays quick under the
// sanitizers, and checks each.
inline void ExpectRows(const Fixtures& fx, const std::vector<BadInput>& rows) {
  constexpr std::size_t kAtOnce = 4;
  for (std::size_t start = 0; start < rows.size(); start += kAtOnce) {
    std::vector<std::future<ProgramResult>> running;
    for (std::size_t k = start; k < rows.size() && k < start + kAtOnce; ++k) {
      std::vector<std::string> argv{AiTest()};
      for (const std::string& a : rows[k].args) argv.push_back(fx.Expand(a));
      const RunOptions options = rows[k].options;
      running.push_back(std::async(std::launch::async, [argv, options] { return RunProgramWith(argv, options); }));
    }
    for (std::size_t k = 0; k < running.size(); ++k) ExpectResult(rows[start + k], running[k].get());
  }
}

}  // namespace vorlent::testing
