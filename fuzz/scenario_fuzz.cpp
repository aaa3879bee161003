// The scenario reader of `ai_test run` on arbitrary text. A refusal must be
// a ScenarioRefused whose message is one non-empty line of bounded length;
// nothing else may escape. An accepted scenario runs up to three frames on its world (a map
// given as a file path is left out: the fuzzer opens no files) and its
// state is printed to a string, as the command would print it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/cli/json_text.h"
#include "app/run/scenario.h"
#include "app/run/scenario_run.h"
#include "app/run/state_json.h"
#include "fuzz/finding.h"

const char* const vorlent::fuzz::kTarget = "scenario_fuzz";

namespace {

using vorlent::fuzz::Finding;

void RunAccepted(vorlent::Scenario& scenario) {
  vorlent::ScriptPlatform platform(scenario.keys);
  const std::int32_t frames = scenario.frames < 0 ? 0 : scenario.frames > 3 ? 3 : scenario.frames;
  const vorlent::RunOutcome outcome = vorlent::RunScenario(scenario, platform, frames);
  if (outcome.frames < 0 || outcome.frames > frames) Finding("frame count outside the frames run");
  const std::string text = vorlent::StateJsonText(scenario.world, outcome.frames, outcome.failure);
  if (text.empty() || text.front() != '{' || text.find('\n') != std::string::npos) Finding("state is not one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vorlent::Scenario scenario;
  try {
    scenario = vorlent::ParseScenario(text);
  } catch (const vorlent::ScenarioRefused& refused) {
    const std::string message = refused.what();
    if (message.empty()) Finding("a refusal without a reason");
    vorlent::fuzz::CheckOneShortLine("refusal", message);
    return 0;
  }
  RunAccepted(scenario);
  return 0;
}
