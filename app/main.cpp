// ai_test: the test bench. With no arguments it opens the main window; the
// subcommands serve people who test the game core without a screen.
#include <cstdio>
#include <cstring>

#include "app/commands.h"
#include "world/platform.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: ai_test                      open the main window\n"
      "       ai_test map pack SRC OUT     pack a text map into the binary format\n"
      "       ai_test map show FILE        print a binary map as text\n"
      "       ai_test trace MAP --tank X,Y [--target C,R] [--png FILE]\n"
      "                                    trace one route and print the wave grid\n"
      "       ai_test run SCENARIO.json    run frames of a scenario and print the state as JSON\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return vorlent::kExitBadArguments;
  }
  const char* sub = argv[1];
  if (std::strcmp(sub, "map") == 0) return vorlent::MapCommand(argc - 1, argv + 1);
  if (std::strcmp(sub, "trace") == 0) return vorlent::TraceCommand(argc - 1, argv + 1);
  if (std::strcmp(sub, "run") == 0) return vorlent::RunCommand(argc - 1, argv + 1);
  if (std::strcmp(sub, "--help") == 0 || std::strcmp(sub, "-h") == 0) {
    PrintUsage(stdout);
    return vorlent::kExitOk;
  }
  std::fprintf(stderr, "ai_test: unknown command '%s'\n", sub);
  PrintUsage(stderr);
  return vorlent::kExitBadArguments;
}
