// Interrupts on POSIX systems: SIGINT, SIGTERM and SIGHUP.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "ground/interrupts.h"

namespace vorlent {

namespace {

// Routes the three signals through OnInterrupt to whichever handler the atomic pointer holds, so
// swapping it needs no new sigaction. A null pointer drops the signal. The handler runs in signal
// context and can finish with EndByInterrupt.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<InterruptHandler> g_interrupt_handler{nullptr};

void OnInterrupt(int signal) {
  if (const InterruptHandler handler = g_interrupt_handler.load()) handler(signal);
}

}  // namespace

void InstallInterruptHandling(InterruptHandler handler) {
  // Stored before the actions are installed, so the first signal already finds it.
  g_interrupt_handler.store(handler);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // All three are blocked while one is handled: a SIGTERM during SIGINT's handler waits for its
  // return.
  for (int s : kInterrupts) sigaddset(&action.sa_mask, s);
  for (int s : kInterrupts) {
    // A signal the caller ignores (nohup) stays ignored.
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

InterruptHandler SetInterruptHandler(InterruptHandler handler) { return g_interrupt_handler.exchange(handler); }

const char* InterruptName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

// Called from the handler, the raise stays pending because the signal is blocked there, so this
// returns.
void EndByInterrupt(int signal) {
  // The default action, delivered once the handler returns.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void WriteFromHandler(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, left);
    // An error drops the rest; a short write goes on, 3 of 10 bytes leaving 7.
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace vorlent
