#include "app/cli/output_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace vorlent {

namespace {

// A few outputs at a time are open at most (one per command, a frame
// picture); a fixed table keeps the handler free of allocation and locks.
constexpr int kSlots = 8;

struct Slot {
  std::atomic<bool> taken{false};   // claimed by a writer
  std::atomic<bool> listed{false};  // `path` is complete and may be removed
  char path[PATH_MAX];
};

Slot g_slots[kSlots];

void WriteAll(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

}  // namespace

void RemoveUnfinishedFilesAndEnd(int signal) {
  const int saved_errno = errno;
  bool removed = false;
  for (Slot& slot : g_slots) {
    if (slot.listed.load() && ::unlink(slot.path) == 0) removed = true;
  }
  if (removed) {
    WriteAll("ai_test: ended by ");
    WriteAll(SignalName(signal));
    WriteAll(": the unfinished output was removed\n");
  }
  // The default action, so that the caller sees the program ended by the
  // signal (a shell loop stops on Ctrl-C); it is delivered on return.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  errno = saved_errno;
}

void InstallOutputSignalHandling() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = RemoveUnfinishedFilesAndEnd;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the caller ignores (nohup) stays ignored.
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

bool ListUnfinishedFile(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return false;
  for (Slot& slot : g_slots) {
    bool expected = false;
    if (!slot.taken.compare_exchange_strong(expected, true)) continue;
    std::memcpy(slot.path, path, length + 1);
    slot.listed.store(true);  // only now may a handler read the path
    return true;
  }
  return false;
}

void UnlistUnfinishedFile(const char* path) {
  for (Slot& slot : g_slots) {
    if (!slot.listed.load() || std::strcmp(slot.path, path) != 0) continue;
    slot.listed.store(false);
    slot.taken.store(false);
    return;
  }
}

}  // namespace vorlent
