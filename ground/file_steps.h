// The steps of writing a file whole or not at all: a file made under a
// temporary name beside its destination, synced and renamed into place.
// file_steps_posix.cpp and file_steps_windows.cpp.
#pragma once

#include <cstdio>
#include <string>

namespace vorlent {

// The separators a path may use.
const char* PathSeparators();
// An identity of this process, for unique temporary names.
unsigned ProcessId();
// True when `path` exists and is no regular file (a FIFO, a device, a
// directory): such a destination is written where it is.
bool ExistsAsOtherThanAFile(const std::string& path);
// Opens `path` for writing where it is, created or emptied; the open never
// waits for the reader of a pipe. nullptr with `error` (an errno value).
std::FILE* OpenInPlace(const std::string& path, int& error);
// Creates the file `path`, which must not exist yet (EEXIST otherwise),
// with the permissions of `like` where that exists; it stays removable
// while open. nullptr with `error`.
std::FILE* CreateNewFile(const std::string& path, const std::string& like, int& error);
// Moves what was written to `file` onto the disk; false with errno set.
bool SyncFile(std::FILE* file);
// Makes a rename in `folder` last through a crash, where the system can.
void SyncFolder(const std::string& folder);
// Puts `from` in the place of `to`, replacing it; false with errno set.
bool MoveIntoPlace(const std::string& from, const std::string& to);
// Removes the file; async-signal-safe.
bool RemoveFile(const char* path);

}  // namespace vorlent
