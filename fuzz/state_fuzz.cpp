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

namespace {

constexpr std::size_t kLongestLine = 400;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "state_fuzz: %s\n", what.substr(0, 2000).c_str());
  std::abort();
}

void CheckLines(const vorlent::StateDifferences& diff) {
  for (const std::string& line : diff.lines) {
    if (line.find_first_of("\r\n") != std::string::npos) Finding("a difference of more than one line: " + line);
    if (line.size() > kLongestLine) Finding("a difference line too long: " + line);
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
    if (message.find_first_of("\r\n") != std::string::npos) Finding("a refusal of more than one line: " + message);
    if (message.size() > kLongestLine) Finding("a refusal line too long: " + message);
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
