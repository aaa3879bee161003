// ai_test: the test bench. With no arguments it opens the main window; the
// subcommands serve people who test the game core without a screen.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "app/cli/exit_status.h"
#include "app/cli/output.h"
#include "app/cli/output_cleanup.h"
#include "app/cli/system.h"
#include "app/commands.h"

namespace {

constexpr const char* kVersion = VORLENT_VERSION;  // set once, in CMake's project()

struct Subcommand {
  std::string_view name;
  int (*run)(int argc, char** argv);
};

constexpr Subcommand kSubcommands[] = {
    {"bench", vorlent::BenchCommand}, {"compare", vorlent::CompareCommand}, {"map", vorlent::MapCommand},
    {"run", vorlent::RunCommand},     {"sweep", vorlent::SweepCommand},     {"trace", vorlent::TraceCommand},
    {"view", vorlent::ViewCommand},
};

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
      "                                    watch the world run and steer its tanks\n"
      "       ai_test --version            print the version\n"
      "Each command takes --help; `--` ends a command's options.\n",
      out);
}

int Dispatch(int argc, char** argv) {
  if (argc < 2) return vorlent::WindowCommand(argc, argv);
  const std::string_view sub = argv[1];
  for (const Subcommand& command : kSubcommands) {
    if (sub == command.name) return command.run(argc - 1, argv + 1);
  }
  if (sub == "--help" || sub == "-h") {
    PrintUsage(stdout);
    return vorlent::kExitOk;
  }
  if (sub == "--version") {
    if (argc > 2) {
      std::fputs("ai_test: --version takes no arguments\n", stderr);
      return vorlent::kExitBadArguments;
    }
    std::printf("ai_test %s\n", kVersion);
    return vorlent::kExitOk;
  }
  std::fprintf(stderr, "ai_test: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return vorlent::kExitBadArguments;
}

}  // namespace

int main(int argc, char** argv) {
  vorlent::PrepareStandardStreams();
  vorlent::InstallOutputSignalHandling();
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
