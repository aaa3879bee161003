// The main window: the menu strip with "NewTest", "About" and "Exit", and
// the text box that shows the frames-per-second figure once a second. A
// click on "NewTest" starts a test run (sim/test_run.h) inside the click;
// every window event is then served in the frame loop's yield.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sim/test_run.h"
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

  // The window's load action: show it centred on the screen. The outer
  // frame's size is known only once the window manager has framed the
  // shown window, so it is centred then.
  void Load();

  // Frames completed since the last tick of the timer.
  std::int32_t frame_count() const { return FrameCount; }
  // Set when the platform ended the program by throwing instead of exiting
  // (platforms of tests); the run that was going is then over.
  const std::optional<ProgramEnded>& ended() const { return run_.ended; }
  // The About window once it has been opened, else null.
  FrmAbout* about() const { return about_.get(); }

 protected:
  // The close button ends the program, as "Exit" does.
  void closeEvent(QCloseEvent* event) override;

 private:
  void NewTestClick();
  void AboutClick();
  void TickCheck();

  std::string app_path_;
  std::int32_t FrameCount = 0;
  TestRun run_;
  std::unique_ptr<FrmAbout> about_;
  QLineEdit* txtTimval_ = nullptr;
  QTimer* tmrCheck_ = nullptr;
};

}  // namespace vorlent
