// An expected state of `ai_test run --expect` on arbitrary text. A refusal
// must be a JsonRefused of one non-empty line of bounded length; an
// accepted state must match itself and be compared with a printed state
// without a crash, each difference one line of bounded length.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/cli/json_read.h"
#include "app/run/state_compare.h"
#include "app/run/state_json.h"
#include "fuzz/finding.h"

const char* const vorlent::fuzz::kTarget = "state_fuzz";

namespace {

using vorlent::fuzz::Finding;

void CheckLines(const vorlent::StateDifferences& diff) {
  for (const std::string& line : diff.lines) {
    vorlent::fuzz::CheckOneShortLine("difference", line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json expected;
  try {
    expected = vorlent::ReadJson(text, {.pack_byte_rows = true});
  } catch (const vorlent::JsonRefused& refused) {
    const std::string message = refused.what();
    if (message.empty()) Finding("a refusal without a reason");
    vorlent::fuzz::CheckOneShortLine("refusal", message);
    return 0;
  }
  const vorlent::StateDifferences same = vorlent::CompareStates(expected, expected, 20);
  if (same.count != 0) Finding("a state that differs from itself: " + (same.lines.empty() ? "" : same.lines[0]));
  // The state of an empty world as run prints it, read back as run reads it.
  const vorlent::World world;
  const nlohmann::json printed =
      vorlent::ReadJson(vorlent::StateJsonText(world, 0, std::nullopt), {.pack_byte_rows = true});
  CheckLines(vorlent::CompareStates(expected, printed, 20));
  CheckLines(vorlent::CompareStates(printed, expected, 20));
  return 0;
}
