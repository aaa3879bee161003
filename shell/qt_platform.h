// The platform of the window: the yield serves every pending window event,
// message boxes are modal Qt boxes, key states come from the key presses and
// releases that reach the application, and the end of the program ends the
// process at once.
#pragma once

#include <QObject>
#include <array>
#include <memory>

#include "world/key_state.h"
#include "world/platform.h"

namespace vorlent {

// Watches every key event of the application and keeps the key-state table.
class KeyStateFilter : public QObject {
 public:
  explicit KeyStateFilter(KeyStateTable& keys) : keys_(keys) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyStateTable& keys_;
  // The virtual key each scan code went down as, so that its release is
  // found again even when a shift key changed the Qt key meanwhile.
  std::array<int, 256> key_of_scan_code_{};
};

class QtPlatform : public Platform {
 public:
  // How the process's exit status follows from why the program ended; the
  // command line sets it.
  using ExitStatusFn = int (*)(const RunError* cause);

  // Needs a QApplication; installs the key-state filter on it.
  explicit QtPlatform(ExitStatusFn exit_status);
  ~QtPlatform() override;

  void Yield() override;
  void MessageBox(std::string_view text) override;
  std::uint16_t GetAsyncKeyState(std::int32_t virtual_key) override;
  // Flushes the standard streams and ends the process with the exit status
  // of `cause`.
  [[noreturn]] void EndProgram(const RunError* cause) override;

  KeyStateTable& keys() { return keys_; }

 private:
  ExitStatusFn exit_status_;
  KeyStateTable keys_;
  std::unique_ptr<KeyStateFilter> filter_;
};

// Ends the process at once with `status`: streams flushed, nothing else run.
[[noreturn]] void EndProcessNow(int status);

}  // namespace vorlent
