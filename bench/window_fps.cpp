// Frames per second of the main window's test run, for comparison with
// `ai_test bench`: opens the window with the real Qt platform, clicks
// "NewTest" and prints each figure the text box shows, one a line, then
// ends the process after SECONDS figures (default 10); with PNG, the screen
// area of the window is saved there just before the end.
//   window_fps [SECONDS] [APP_FOLDER] [PNG]   (APP_FOLDER holds maps/death.map)
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/cli/app_path.h"
#include "app/cli/exit_status.h"
#include "shell/frm_main.h"
#include "shell/qt_platform.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const std::string folder = argc > 2 ? vorlent::AppPathOf(argv[2]) : vorlent::AppPath();
  auto world = std::make_unique<vorlent::World>();
  vorlent::QtPlatform platform(vorlent::ExitStatusOf);
  vorlent::FrmMain window(*world, platform, folder);
  window.Load();
  auto* box = window.findChild<QLineEdit*>("txtTimval");
  int shown = 0;
  // Runs after the window's own tick handler, which was connected first.
  QObject::connect(window.findChild<QTimer*>("tmrCheck"), &QTimer::timeout, [&] {
    std::printf("%s\n", box->text().toUtf8().constData());
    std::fflush(stdout);
    if (++shown <= seconds) return;  // the first figure includes the load
    window.repaint();                // so the picture shows the figure just printed
    if (argc > 3)
      window.screen()
          ->grabWindow(0, window.x(), window.y(), window.frameGeometry().width(), window.frameGeometry().height())
          .save(argv[3]);
    vorlent::EndProcessNow(vorlent::kExitOk);
  });
  QTimer::singleShot(0, [&] { QTest::mouseClick(window.findChild<QLabel*>("mnuNewTest"), Qt::LeftButton); });
  return app.exec();
}
