// While the view records, an interrupt (Ctrl-C in the terminal it was
// started from, SIGTERM, a closed terminal's SIGHUP; Ctrl-Break or the
// console's closing on Windows) closes its window as the close button does,
// so that the session is written; the program then ends by the interrupt, as
// every command ends by it.
#pragma once

#include <memory>

#include "ground/interrupts.h"

class QTimer;
class QWidget;

namespace vorlent {

class CloseOnSignal {
 public:
  // From now on the interrupts close `window` (one the program ignores, as
  // under nohup, stays ignored). Needs a QApplication.
  explicit CloseOnSignal(QWidget& window);
  // Gives the interrupts back to the handler they had before.
  ~CloseOnSignal();
  CloseOnSignal(const CloseOnSignal&) = delete;
  CloseOnSignal& operator=(const CloseOnSignal&) = delete;

  // The interrupt that closed the window; 0 when none came.
  int signal() const;
  // Ends the program by that interrupt (after the caller said what it had to).
  [[noreturn]] void EndBySignal() const;

 private:
  std::unique_ptr<QTimer> watch_;
  InterruptHandler previous_ = nullptr;
};

}  // namespace vorlent
