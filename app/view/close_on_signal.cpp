#include "app/view/close_on_signal.h"

#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdlib>

namespace vorlent {

namespace {

// The interrupt only notes itself: a POSIX signal handler may do no more,
// and Windows calls its console handler on a thread of its own. The event
// loop looks at the note a few times a second.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "noted from a signal handler");

void NoteInterrupt(int signal) { g_signal.store(signal); }

constexpr int kWatchMs = 50;

}  // namespace

CloseOnSignal::CloseOnSignal(QWidget& window) : watch_(std::make_unique<QTimer>()) {
  QObject::connect(watch_.get(), &QTimer::timeout, &window, [this, &window] {
    if (g_signal.load() == 0) return;
    watch_->stop();
    window.close();
  });
  watch_->start(kWatchMs);
  previous_ = SetInterruptHandler(NoteInterrupt);
}

CloseOnSignal::~CloseOnSignal() { SetInterruptHandler(previous_); }

int CloseOnSignal::signal() const { return g_signal.load(); }

void CloseOnSignal::EndBySignal() const {
  const int signal = g_signal.load();
  EndByInterrupt(signal);
  std::_Exit(128 + signal);  // not reached: the interrupt's default action ends the program
}

}  // namespace vorlent
