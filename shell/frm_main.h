// The main window: the menu strip with "NewTest", "About" and "Exit", and
// the text box that shows the frames-per-second figure once a second. A
// test run loads the map and runs the frame loop inside the click on
// "NewTest"; every window event is then served in the loop's yield.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "world/platform.h"
#include "world/world.h"

class QLineEdit;
class QTimer;

namespace vorlent {

class FrmAbout;

class FrmMain : public QWidget {
  Q_OBJECT

 public:
  // `app_path` is the folder the map is looked for in (AppPath() for the
  // program), ending in "/". `world` and `platform` outlive the window.
  FrmMain(World& world, Platform& platform, std::string app_path);
  ~FrmMain() override;

  // The window's load action: centre it on the screen, then show it.
  void Load();

  // Frames completed since the last tick of the timer.
  std::int32_t frame_count() const { return FrameCount; }
  // Set when the platform ended the program by throwing instead of exiting
  // (platforms of tests); the run that was going is then over.
  const std::optional<ProgramEnded>& ended() const { return ended_; }
  // The About window once it has been opened, else null.
  FrmAbout* about() const { return about_.get(); }

 protected:
  // The close button ends the program, as "Exit" does.
  void closeEvent(QCloseEvent* event) override;

 private:
  void NewTestClick();
  void RunTest(const std::string& path);
  void AboutClick();
  void TickCheck();

  World& world_;
  Platform& platform_;
  std::string app_path_;
  std::int32_t FrameCount = 0;
  bool running_ = false;
  std::optional<ProgramEnded> ended_;
  std::unique_ptr<FrmAbout> about_;
  QLineEdit* txtTimval_ = nullptr;
  QTimer* tmrCheck_ = nullptr;
};

// The message of a failed test-run start, after the loader's own.
inline constexpr const char* kCannotStartMessage = "Немогу";

}  // namespace vorlent
