// ai_test: the test bench. With no arguments it opens the main window; the
// subcommands serve people who test the game core without a screen.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "ai/route_trace.h"
#include "app/bench/figure_context.h"
#include "app/cli/command_help.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/help_page.h"
#include "app/cli/nearest_name.h"
#include "app/cli/output.h"
#include "app/cli/output_cleanup.h"
#include "ground/streams.h"

namespace {

constexpr const char* kVersion = VORLENT_VERSION;  // set once, in CMake's project()

// One row of the command table: the word typed, the function that runs it and its text in the
// program help.
struct Subcommand {
  std::string_view name;
  int (*run)(int argc, char** argv);
  const char* what;
};

constexpr Subcommand kSubcommands[] = {
    {"bench", vorlent::BenchCommand, "the test run without a window: frames per second, then a summary"},
    {"check", vorlent::CheckCommand, "run recorded cases as a suite: a line per case, a count, JUnit XML"},
    {"compare", vorlent::CompareCommand, "compare two builds' bench --json figures, map by map"},
    {"map", vorlent::MapCommand, "pack a text map, show a binary map, import a grid map"},
    {"run", vorlent::RunCommand, "run frames of a scenario and print the world state as JSON"},
    {"sweep", vorlent::SweepCommand, "the headless bench on each map, then a table of costs"},
    {"trace", vorlent::TraceCommand, "trace one route and print the wave grid"},
    {"view", vorlent::ViewCommand, "watch the world run and steer its tanks"},
};

vorlent::HelpPage ProgramHelp() {
  vorlent::HelpPage page;
  page.summary =
      "ai_test: the test bench of a top-down tank battle game, its simulation core and the route tracing of its "
      "AI. With no arguments it opens the main window; the commands serve those who test the core without one.";
  page.usage = {"ai_test", "ai_test COMMAND [OPTIONS] [ARGUMENTS]", "ai_test --version"};
  vorlent::HelpSection commands{"Commands", {}};
  for (const Subcommand& command : kSubcommands) commands.rows.push_back({std::string(command.name), command.what});
  vorlent::HelpSection options{
      "Options",
      {{"-h, --help", "print this help and exit"},
       {"--version", "print the version, one line: ai_test X.Y.Z"},
       {"--version --verbose",
        "then the route tracer `--tracer auto` runs on this CPU (tracer avx2 or tracer plain), the commit built "
        "and the build type"}}};
  vorlent::HelpSection examples{
      "Examples",
      {{"ai_test bench --seconds 3", "three seconds of the headless bench on the default map"},
       {"ai_test trace maps/death.map --tank 48,48", "one route trace, printed as a grid"},
       {"ai_test bench --help", "a command's options, examples and exit statuses"}},
      true};
  vorlent::HelpSection exits{"Exit status", {}};
  for (const int status : {vorlent::kExitOk, vorlent::kExitLoadFailed, vorlent::kExitBadArguments,
                           vorlent::kExitRunError, vorlent::kExitOutputFailed}) {
    const vorlent::HelpExit exit = vorlent::StandardExit(status);
    exits.rows.push_back({std::to_string(exit.status), exit.when});
  }
  exits.rows.push_back(
      {std::to_string(vorlent::kExitStateDiffers), "run --expect: the state differs from the one expected"});
  page.sections = {commands, options, examples, exits};
  page.footer = "Each command takes --help; `--` ends a command's options.";
  return page;
}

// One line for a command or option that is none of the program's, with the
// nearest one when there is one.
void RefuseUnknown(std::string_view typed) {
  std::vector<std::string> names{"--help", "--version"};
  for (const Subcommand& command : kSubcommands) names.emplace_back(command.name);
  const auto nearest = vorlent::NearestName(typed, names);
  // A long word is named by its start.
  const bool cut = typed.size() > 64;
  if (cut) typed = typed.substr(0, 64);
  const char* kind = !typed.empty() && typed.front() == '-' ? "option" : "command";
  if (nearest) {
    std::fprintf(stderr, "ai_test: unknown %s '%.*s%s'; did you mean '%s'?\n", kind, static_cast<int>(typed.size()),
                 typed.data(), cut ? "..." : "", nearest->c_str());
  } else {
    std::fprintf(stderr, "ai_test: unknown %s '%.*s%s' (ai_test --help lists the commands)\n", kind,
                 static_cast<int>(typed.size()), typed.data(), cut ? "..." : "");
  }
}

int Dispatch(int argc, char** argv) {
  if (argc < 2) return vorlent::WindowCommand(argc, argv);
  const std::string_view sub = argv[1];
  for (const Subcommand& command : kSubcommands) {
    if (sub == command.name) return command.run(argc - 1, argv + 1);
  }
  if (sub == "--help" || sub == "-h") {
    const std::string help = vorlent::FormatHelpPage(ProgramHelp());
    std::fwrite(help.data(), 1, help.size(), stdout);
    return vorlent::kExitOk;
  }
  // --verbose goes with --version, before it or after it.
  const bool verbose_first = sub == "--verbose" && argc == 3 && std::string_view(argv[2]) == "--version";
  if (sub == "--version" || verbose_first) {
    const bool verbose = verbose_first || (argc == 3 && std::string_view(argv[2]) == "--verbose");
    if (argc > 2 && !verbose) {
      std::fputs("ai_test: --version takes no arguments but --verbose\n", stderr);
      return vorlent::kExitBadArguments;
    }
    std::printf("ai_test %s\n", kVersion);
    // The route tracer `--tracer auto` runs on this CPU.
    if (verbose) {
      std::printf("tracer %.*s\n", static_cast<int>(vorlent::AutoTracer().size()), vorlent::AutoTracer().data());
      std::fputs(vorlent::BuildLines().c_str(), stdout);
    }
    return vorlent::kExitOk;
  }
  RefuseUnknown(sub);
  return vorlent::kExitBadArguments;
}

}  // namespace

// Sets up the streams, runs the chosen command and then checks that standard output arrived. That
// last check can replace the status the command returned.
int main(int argc, char** argv) {
  // Both calls stand before Dispatch, so what they set up is in place before a command writes its
  // first byte.
  vorlent::PrepareStandardStreams();
  vorlent::InstallOutputSignalHandling();
  int status = vorlent::kExitOk;
  try {
    // The handler below takes std::bad_alloc alone. Another exception would leave main and end in
    // std::terminate, so a command must turn its own errors into a status.
    status = Dispatch(argc, argv);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the game's own error handling: the error the
    // game would raise, as one line.
    std::fprintf(stderr, "ai_test: %s\n",
                 vorlent::UnhandledErrorReport(vorlent::RunError(vorlent::ErrorNumber::OutOfMemory)).c_str());
    // Returns at once, past the check of standard output below: the status stays that of the run
    // error.
    return vorlent::kExitRunError;
  }
  // Whatever went to standard output (help, usage) must have arrived; a
  // command that has reported its lost output already is not told twice.
  if (status != vorlent::kExitOutputFailed && !vorlent::StandardOutputWritten()) {
    // strerror reads errno as the check left it, so no call that may change errno belongs between
    // the two.
    std::fprintf(stderr, "ai_test: cannot write the standard output: %s\n", std::strerror(errno));
    return vorlent::kExitOutputFailed;
  }
  return status;
}
