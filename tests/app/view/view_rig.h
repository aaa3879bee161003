// What the view's tests share: start worlds as both the runner and the
// view get them, and the state each reaches, as `ai_test run` prints it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/cli/file_text.h"
#include "app/run/scenario.h"
#include "app/run/scenario_run.h"
#include "app/view/frm_view.h"
#include "app/view/sandbox.h"
#include "world/map_loader.h"

namespace vorlent {

// A scenario's start world and keys, as both the runner and the view get it.
struct Start {
  World world;
  KeyScript keys;
};

inline Start FromScenario(const std::string& json_text, const std::filesystem::path& folder = {}) {
  Scenario scenario = ParseScenario(json_text);
  Start start{scenario.world, scenario.keys};
  ScriptPlatform platform(start.keys);
  EXPECT_TRUE(SetUpScenarioMap(scenario, start.world, platform, folder));
  return start;
}

inline Start Duel() {
  std::string text, reason;
  EXPECT_TRUE(ReadWholeFile(VORLENT_EXAMPLES_DIR "/duel.json", 1 << 20, text, reason)) << reason;
  return FromScenario(text);
}

// The view's sandbox on the map file at `map` (default: the default map).
inline Start Sandbox(const std::string& map = VORLENT_DEFAULT_MAP) {
  Start start;
  const KeyScript none;
  ScriptPlatform platform(none);
  EXPECT_TRUE(LoadMap(start.world, platform, map));
  SetUpSandbox(start.world);
  return start;
}

// The state `ai_test run` prints after `frames` frames of the start world.
inline nlohmann::json RunState(const Start& start, std::int32_t frames) {
  World world = start.world;
  ScriptPlatform platform(start.keys);
  const RunOutcome outcome = RunFrames(world, platform, frames);
  return nlohmann::json::parse(StateJsonText(world, outcome.frames, outcome.failure));
}

inline nlohmann::json ViewStateOf(const ViewSession& session) {
  return nlohmann::json::parse(StateJsonText(session.world(), session.frame(), session.failure()));
}

inline nlohmann::json ViewState(const FrmView& view) {
  return nlohmann::json::parse(StateJsonText(view.session().world(), view.session().frame(), view.session().failure()));
}

inline ViewOptions Paused() {
  ViewOptions options;
  options.name = "test";
  options.play = false;
  return options;
}

}  // namespace vorlent
