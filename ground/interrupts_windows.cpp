// Interrupts on Windows: the console's control events.
#include <io.h>
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "ground/interrupts.h"

namespace vorlent {

namespace {

// What a console's Ctrl-C gives a process's exit code on Windows.
constexpr UINT kControlCExit = 0xC000013A;

std::atomic<InterruptHandler> g_interrupt_handler{nullptr};

// The console's control events, on a thread of their own. Ctrl-C and
// Ctrl-Break are handled and the program goes on (the bench stops at its
// next frame); the console's closing, a log-off or a shutdown end the
// process once this returns, so the handler waits here for the program to
// end by itself, which Windows allows for a few seconds.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  const InterruptHandler handler = g_interrupt_handler.load();
  switch (event) {
    case CTRL_C_EVENT:
      if (handler != nullptr) handler(SIGINT);
      return TRUE;
    case CTRL_BREAK_EVENT:
      if (handler != nullptr) handler(SIGBREAK);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (handler != nullptr) handler(SIGTERM);
      Sleep(INFINITE);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void InstallInterruptHandling(InterruptHandler handler) {
  // A reader that went away or a full disk fails the write itself: there
  // is no signal to turn off.
  g_interrupt_handler.store(handler);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptHandler SetInterruptHandler(InterruptHandler handler) { return g_interrupt_handler.exchange(handler); }

const char* InterruptName(int signal) {
  switch (signal) {
    case SIGINT: return "Ctrl-C";
    case SIGBREAK: return "Ctrl-Break";
    case SIGTERM: return "the console's closing";
    default: return "an interrupt";
  }
}

void EndByInterrupt(int) { ExitProcess(kControlCExit); }

void WriteFromHandler(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const int n = _write(2, text, static_cast<unsigned>(left));
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace vorlent
