// While the view records, SIGINT, SIGTERM and SIGHUP (Ctrl-C in the
// terminal it was started from, a closed terminal) close its window as the
// close button does, so that the session is written; the program then ends
// by the signal, as every command ends by it.
#pragma once

#include <memory>

class QSocketNotifier;
class QWidget;

namespace vorlent {

class CloseOnSignal {
 public:
  // From now on the three signals close `window` (a signal the program
  // ignores, as under nohup, stays ignored). Needs a QApplication.
  explicit CloseOnSignal(QWidget& window);
  // Gives the signals back to the handler every command has.
  ~CloseOnSignal();
  CloseOnSignal(const CloseOnSignal&) = delete;
  CloseOnSignal& operator=(const CloseOnSignal&) = delete;

  // The signal that closed the window; 0 when none came.
  int signal() const;
  // Ends the program by that signal (after the caller said what it had to).
  [[noreturn]] void EndBySignal() const;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vorlent
