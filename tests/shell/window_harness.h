// What the window tests share: a Qt platform whose message boxes are
// answered at once and recorded, whose yields can run a test's script, and
// whose end of the program throws ProgramEnded; and a folder holding
// maps/death.map drawn as ASCII rows.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/frm_main.h"
#include "shell/qt_platform.h"
#include "tests/support/ring_maps.h"
#include "tests/support/temp_dir.h"

namespace vorlent::testing {

class ScriptedPlatform : public QtPlatform {
 public:
  // The exit status never matters: ending the program throws.
  ScriptedPlatform() : QtPlatform([](const RunError*) { return 0; }) {}

  // Every yield, after the pending events were served; the argument is the
  // number of frames completed so far (load yields add none).
  std::function<void(std::int64_t frames)> on_yield;
  std::vector<std::string> boxes;
  std::int64_t frames = 0;
  std::uintptr_t stack_mark = 0;  // where the last yield's frame sat on the stack
  // Each figure the text box showed, with the frames completed when it did.
  struct Shown {
    QString text;
    std::int64_t frames;
  };
  std::vector<Shown> shown;

  // Follows `window`'s frame count and, after each tick of its timer, the
  // text box (connected after the window's own handler, so it runs later).
  void Watch(FrmMain& window) {
    window_ = &window;
    auto* box = window.findChild<QLineEdit*>("txtTimval");
    QObject::connect(window.findChild<QTimer*>("tmrCheck"), &QTimer::timeout, [this, box] {
      shown.push_back({box->text(), frames});
    });
  }

  void Yield() override {
    volatile char mark = 0;
    stack_mark = reinterpret_cast<std::uintptr_t>(&mark);
    frames += Count() - seen_count_;
    seen_count_ = Count();
    QtPlatform::Yield();
    seen_count_ = Count();  // a tick served just now may have cleared it
    if (on_yield) on_yield(frames);
  }
  void MessageBox(std::string_view text) override { boxes.emplace_back(text); }
  [[noreturn]] void EndProgram(const RunError* cause) override { ThrowProgramEnded(cause); }

 private:
  std::int32_t Count() const { return window_ != nullptr ? window_->frame_count() : 0; }

  FrmMain* window_ = nullptr;
  std::int32_t seen_count_ = 0;
};

// A temporary program folder; WriteMap puts maps/death.map into it.
class AppFolder {
 public:
  std::string path() const { return dir_.path().string() + "/"; }
  std::string map_path() const { return path() + "maps/death.map"; }

  // `rows` drawn as in tests/support/ascii_map.h.
  void WriteMap(const MapRows& rows) const {
    std::filesystem::create_directories(dir_.path() / "maps");
    dir_.Write("maps/death.map", MapFileOf(rows));
  }
  void WriteBytes(const std::vector<std::uint8_t>& bytes) const {
    std::filesystem::create_directories(dir_.path() / "maps");
    dir_.Write("maps/death.map", bytes);
  }

 private:
  TempDir dir_;
};

template <typename T>
T* Child(QObject& parent, const char* name);

// A main window over a fresh world, in a program folder that holds `map`
// (no map file without one), watched by a scripted platform.
struct WindowRig {
  WindowRig() { platform.Watch(window); }
  explicit WindowRig(const MapRows& map) {
    folder.WriteMap(map);
    platform.Watch(window);
  }
  // Clicks (press and release with the left button) the named label.
  void Click(const char* label) { Click(window, label); }
  static void Click(QWidget& parent, const char* label) {
    QTest::mouseClick(Child<QLabel>(parent, label), Qt::LeftButton);
  }

  World world;
  AppFolder folder;
  ScriptedPlatform platform;
  FrmMain window{world, platform, folder.path()};
};

template <typename T>
T* Child(QObject& parent, const char* name) {
  return parent.findChild<T*>(name);
}

// Makes the window's one-second timer tick every `ms` so runs stay short.
inline void SpeedUpTimer(FrmMain& window, int ms) { Child<QTimer>(window, "tmrCheck")->setInterval(ms); }

}  // namespace vorlent::testing
