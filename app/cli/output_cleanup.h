// The unfinished files of the program's outputs, and the signals that must
// not leave them behind. An output file is written under a temporary name
// beside its destination; the name is listed here until the file is renamed
// into place or removed, so that SIGINT, SIGTERM or SIGHUP can remove it
// before the program ends.
#pragma once

#include <csignal>

namespace vorlent {

// Sets the program's dispositions once, first thing in main: SIGPIPE and
// SIGXFSZ are ignored, so that a reader that went away or a file-size limit
// shows as a failed write (reported, status 4) instead of a silent death;
// SIGINT, SIGTERM and SIGHUP remove the unfinished files, say so in one line
// when there were any, and then end the program by the same signal.
void InstallOutputSignalHandling();

// The list is a fixed table, so that a signal handler can walk it without
// allocating or locking: this many unfinished files at once at most.
inline constexpr int kMostUnfinishedFiles = 8;

enum class Listing { kListed, kListFull, kPathTooLong };
// Lists `path` (a temporary file) for removal by the handlers; unless
// kListed, the file must not be written under that name. Async-signal-safe
// to read.
Listing ListUnfinishedFile(const char* path);
// Takes the path off the list (after its rename or removal).
void UnlistUnfinishedFile(const char* path);

// The handler that SIGINT, SIGTERM and SIGHUP get from
// InstallOutputSignalHandling, for a command that sets its own for a while
// (the bench) and then puts it back.
void RemoveUnfinishedFilesAndEnd(int signal);

}  // namespace vorlent
