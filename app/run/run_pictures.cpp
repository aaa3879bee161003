/*
 * Draws the world with the painter and writes the pictures as PNG files. Prepare comes before the
 * run, AfterFrame during it, Final after it; all drawing goes through Save, which keeps the first
 * reason in error_. frames_broken_ stops further frame pictures but not the final one.
 */
#include "app/run/run_pictures.h"

#include <cstdio>
#include <system_error>

#include "app/cli/file_text.h"
#include "shell/world_painter.h"

namespace vorlent {

static_assert(kMaxPictureScale == kMaxWorldScale, "the command offers the scales the painter draws");

bool RunPicturesAvailable() { return true; }

std::filesystem::path FramePicturePath(const std::filesystem::path& dir, std::int32_t frame) {
  char name[32];
  // %06d pads but does not cut: 11 gives frame-000011.png, 1234567 keeps its seven digits.
  std::snprintf(name, sizeof name, "frame-%06d.png", static_cast<int>(frame));
  return dir / name;
}

void RunPictures::Prepare() {
  if (args_.every <= 0) return;
  std::error_code ec;
  std::filesystem::create_directories(args_.frames_dir, ec);
  if (!ec) return;
  frames_broken_ = true;
  error_ = "cannot create the folder " + args_.frames_dir + ": " + ec.message();
}

void RunPictures::AfterFrame(const World& world, std::int32_t frame) {
  // The test for every <= 0 comes first and keeps the % from dividing by zero. With --every 11,
  // frames 11 and 22 are drawn.
  if (args_.every <= 0 || frames_broken_ || frame % args_.every != 0) return;
  frames_broken_ = !Save(world, frame, "", FramePicturePath(args_.frames_dir, frame).string());
}

void RunPictures::Final(const World& world, std::int32_t frames, const std::optional<RunFailure>& failure) {
  if (args_.png.empty()) return;
  Save(world, frames, failure ? "run-time error " + std::to_string(failure->number) : "", args_.png);
}

bool RunPictures::Save(const World& world, std::int32_t frame, const std::string& status, const std::string& path) {
  WorldPictureOptions options;
  options.scale = args_.scale;
  options.route_tank = args_.route;
  options.frame = frame;
  options.status = status;
  std::string png, error;
  if (EncodeWorldPicture(world, options, png, error) &&
      WriteWholeFile(path, png, error, "the picture ", Durability::kRenamed))
    return true;
  if (error_.empty()) error_ = error;
  return false;
}

}  // namespace vorlent
