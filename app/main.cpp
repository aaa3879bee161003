// ai_test: the test bench. With no arguments it opens the main window; the
// subcommands serve people who test the game core without a screen.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "app/cli/exit_status.h"
#include "app/cli/output.h"
#include "app/commands.h"
#include "app/window/display_probe.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: ai_test                      open the main window\n"
      "       ai_test bench [--map FILE] [--seconds S] [--phases] [--json] [--pin CPU]\n"
      "                                    the test run without a window\n"
      "       ai_test compare OLD NEW [--threshold PCT] [--fail-slower PCT] [--json]\n"
      "                                    compare two builds' bench --json figures\n"
      "       ai_test map pack SRC OUT     pack a text map into the binary format\n"
      "       ai_test map show FILE        print a binary map as text\n"
      "       ai_test map import SRC OUT [--ring] [--author NAME]\n"
      "                                    a grid map of the path-finding benchmark sets into the binary format\n"
      "       ai_test run SCENARIO.json [--png FILE] [--every N --frames DIR] [--route T] [--scale S]\n"
      "                                    run frames of a scenario and print the state as JSON\n"
      "       ai_test sweep MAP... [--seconds S] [--json] [--plot FILE.png] [--plot-size WxH]\n"
      "                                    the headless bench on each map, then a table of costs\n"
      "       ai_test trace MAP --tank X,Y [--target C,R] [--png FILE]\n"
      "                                    trace one route and print the wave grid\n"
      "       ai_test view [SCENARIO.json | MAP]\n"
      "                                    watch the world run and steer its tanks\n",
      out);
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// The window where a display exists; otherwise how to run without one.
int OpenWindow(int argc, char** argv) {
#ifdef VORLENT_HAVE_WINDOW
  if (vorlent::DisplayAvailable(vorlent::CurrentDisplayEnv(), PathExists)) return vorlent::WindowCommand(argc, argv);
#else
  (void)argc;
  (void)argv;
  std::fputs("ai_test: this build has no main window.\n", stderr);
#endif
  std::fputs(vorlent::kNoDisplayHint, stderr);
  return vorlent::kExitBadArguments;
}

// A closed standard stream would be handed to the next file opened, and the
// output meant for it would land in that file. /dev/null opened read-only
// takes its place, so that writes to it fail and are reported.
void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

int Dispatch(int argc, char** argv) {
  if (argc < 2) return OpenWindow(argc, argv);
  const char* sub = argv[1];
  if (std::strcmp(sub, "bench") == 0) return vorlent::BenchCommand(argc - 1, argv + 1);
  if (std::strcmp(sub, "compare") == 0) return vorlent::CompareCommand(argc - 1, argv + 1);
  if (std::strcmp(sub, "map") == 0) return vorlent::MapCommand(argc - 1, argv + 1);
  if (std::strcmp(sub, "run") == 0) return vorlent::RunCommand(argc - 1, argv + 1);
  if (std::strcmp(sub, "sweep") == 0) return vorlent::SweepCommand(argc - 1, argv + 1);
  if (std::strcmp(sub, "trace") == 0) return vorlent::TraceCommand(argc - 1, argv + 1);
  if (std::strcmp(sub, "view") == 0) {
#ifdef VORLENT_HAVE_WINDOW
    return vorlent::ViewCommand(argc - 1, argv + 1);
#else
    std::fputs("ai_test: this build has no view window.\n", stderr);
    return vorlent::kExitBadArguments;
#endif
  }
  if (std::strcmp(sub, "--help") == 0 || std::strcmp(sub, "-h") == 0) {
    PrintUsage(stdout);
    return vorlent::kExitOk;
  }
  std::fprintf(stderr, "ai_test: unknown command '%s'\n", sub);
  PrintUsage(stderr);
  return vorlent::kExitBadArguments;
}

}  // namespace

int main(int argc, char** argv) {
  GuardStandardStreams();
  int status = vorlent::kExitOk;
  try {
    status = Dispatch(argc, argv);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the game's own error handling: the error the
    // game would raise, as one line.
    std::fprintf(stderr, "ai_test: %s\n",
                 vorlent::UnhandledErrorReport(vorlent::RunError(vorlent::ErrorNumber::OutOfMemory)).c_str());
    return vorlent::kExitRunError;
  }
  // Whatever went to standard output (help, usage) must have arrived; a
  // command that has reported its lost output already is not told twice.
  if (status != vorlent::kExitOutputFailed && !vorlent::StandardOutputWritten()) {
    std::fprintf(stderr, "ai_test: cannot write the standard output: %s\n", std::strerror(errno));
    return vorlent::kExitOutputFailed;
  }
  return status;
}
