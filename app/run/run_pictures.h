// The pictures `ai_test run` draws besides its JSON: the state at the end
// (--png), every N-th frame (--every N --frames DIR), with one tank's route
// grid over the tiles (--route T) at a scale (--scale S).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/run/state_json.h"
#include "world/world.h"

namespace vorlent {

// False in a build that cannot draw (no Qt); the command then refuses the
// picture options with kNoRunPictures.
bool RunPicturesAvailable();
inline constexpr const char* kNoRunPictures = "this build cannot draw pictures (no Qt)";

// The largest --scale: image pixels per game pixel.
inline constexpr int kMaxPictureScale = 8;

struct PictureArgs {
  std::string png;         // the final picture; empty: none
  std::int32_t every = 0;  // frame pictures after every N-th frame; 0: none
  std::string frames_dir;
  i16 route = 0;  // 1..12, 0: no overlay
  int scale = 1;

  bool any() const { return !png.empty() || every > 0; }
};

// DIR/frame-NNNNNN.png: the frame number in at least six digits.
std::filesystem::path FramePicturePath(const std::filesystem::path& dir, std::int32_t frame);

// Writes the pictures one by one and keeps the first failure's reason, so a
// run with a broken output still completes and prints its state. After a
// frame picture fails no more frame pictures are tried.
class RunPictures {
 public:
  explicit RunPictures(const PictureArgs& args) : args_(args) {}

  // Before the run: creates the frames folder when it is missing.
  void Prepare();
  // After completed frame `frame`: its picture when it is an N-th frame.
  void AfterFrame(const World& world, std::int32_t frame);
  // The state after the run, or at its run-time error.
  void Final(const World& world, std::int32_t frames, const std::optional<RunFailure>& failure);

  // The first failure's reason; empty while every picture was written.
  const std::string& error() const { return error_; }

 private:
  bool Save(const World& world, std::int32_t frame, const std::string& status, const std::string& path);

  PictureArgs args_;
  std::string error_;
  bool frames_broken_ = false;
};

}  // namespace vorlent
