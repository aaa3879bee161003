#include "app/view/close_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <cstdlib>

#include "app/cli/output_cleanup.h"

namespace vorlent {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signal = 0;

// The handler only notes the signal and wakes the event loop.
extern "C" void NoteSignal(int signal) {
  const int saved_errno = errno;
  g_signal = signal;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved_errno;
}

void Handle(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int s : kSignals) {
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

}  // namespace

CloseOnSignal::CloseOnSignal(QWidget& window) {
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // no way to wake the loop: as before
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, &window, [&window] {
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    window.close();
  });
  Handle(NoteSignal);
}

CloseOnSignal::~CloseOnSignal() {
  if (notifier_) Handle(RemoveUnfinishedFilesAndEnd);
}

int CloseOnSignal::signal() const { return g_signal; }

void CloseOnSignal::EndBySignal() const {
  ::signal(g_signal, SIG_DFL);
  ::raise(g_signal);
  std::_Exit(128 + g_signal);  // not reached: the default action ends the program
}

}  // namespace vorlent
