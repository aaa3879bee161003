// Opens the main window and, from its "About" label, the About window on
// the display given by DISPLAY, and prints each one's X window id once it is
// shown ("frmMain 0x...", "frmAbout 0x..."), for a script that asks the
// window manager what it offers them. Ends after SECONDS (default 20).
//   wm_windows [SECONDS]
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "shell/frm_about.h"
#include "shell/frm_main.h"
#include "shell/qt_platform.h"
#include "world/headless_platform.h"

int main(int argc, char** argv) {
  using namespace vorlent;
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  World world;
  HeadlessPlatform platform;
  FrmMain window(world, platform, "/nonexistent/");
  window.Load();
  QTimer::singleShot(seconds * 1000, [] { EndProcessNow(0); });
  QTimer::singleShot(300, [&] {
    std::printf("frmMain 0x%llx\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    QTimer::singleShot(300, [&] {
      if (window.about() == nullptr) return;
      std::printf("frmAbout 0x%llx\n", static_cast<unsigned long long>(window.about()->winId()));
      std::fflush(stdout);
    });
    // The About window is modal: its click returns when it closes.
    QTest::mouseClick(window.findChild<QLabel*>("mnuAbout"), Qt::LeftButton);
  });
  return app.exec();
}
