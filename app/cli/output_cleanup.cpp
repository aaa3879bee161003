#include "app/cli/output_cleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "ground/file_steps.h"
#include "ground/interrupts.h"

namespace vorlent {

namespace {

// A few outputs at a time are open at most (one per command, a frame
// picture); a fixed table keeps the handler free of allocation and locks.
constexpr int kSlots = kMostUnfinishedFiles;

struct Slot {
  std::atomic<bool> taken{false};   // claimed by a writer
  std::atomic<bool> listed{false};  // `path` is complete and may be removed
  char path[PATH_MAX];
};

Slot g_slots[kSlots];

}  // namespace

void RemoveUnfinishedFilesAndEnd(int signal) {
  const int saved_errno = errno;
  bool removed = false;
  for (Slot& slot : g_slots) {
    if (slot.listed.load() && RemoveFile(slot.path)) removed = true;
  }
  if (removed) {
    WriteFromHandler("ai_test: ended by ");
    WriteFromHandler(InterruptName(signal));
    WriteFromHandler(": the unfinished output was removed\n");
  }
  EndByInterrupt(signal);
  errno = saved_errno;
}

void InstallOutputSignalHandling() { InstallInterruptHandling(RemoveUnfinishedFilesAndEnd); }

Listing ListUnfinishedFile(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return Listing::kPathTooLong;
  for (Slot& slot : g_slots) {
    bool expected = false;
    if (!slot.taken.compare_exchange_strong(expected, true)) continue;
    std::memcpy(slot.path, path, length + 1);
    slot.listed.store(true);  // only now may a handler read the path
    return Listing::kListed;
  }
  return Listing::kListFull;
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
