// What differs between the systems the program runs on. system_posix.cpp
// and system_windows.cpp each implement all of it for one system, and CMake
// builds the one that fits; nothing else in the commands asks which system
// it runs on. (Reading the files the program is given has the same split in
// the world layer: world/regular_file_*.cpp.)
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace vorlent {

// First thing in main: a closed standard stream gets a stand-in whose
// writes fail, so that its output cannot land in the next file opened, and
// standard output and error write their bytes as given (LF, never CR LF).
void PrepareStandardStreams();

// The running executable as the system started it; empty when the system
// cannot tell.
std::string ProgramPath();
// The folder of the running executable, with "/" as its separator and
// none at the end; empty when the system cannot tell.
std::string ProgramFolder();

// `time` as a calendar time in UTC.
std::tm UtcTime(std::time_t time);

// Interrupts: Ctrl-C, and what else asks the program to end (SIGTERM and a
// closed terminal's SIGHUP on POSIX; Ctrl-Break and the console's closing
// on Windows). `signal` is the POSIX number (SIGINT, ...).
using InterruptHandler = void (*)(int signal);
// Installs `handler` for every interrupt not ignored when the program
// started (nohup keeps its SIGHUP ignored), and makes a reader that went
// away or a file-size limit a failed write rather than the end of the
// program. Once, first thing in main.
void InstallInterruptHandling(InterruptHandler handler);
// Swaps the handler the interrupts call (the bench stops its run for a
// while); returns the one before. Safe against a concurrent interrupt.
InterruptHandler SetInterruptHandler(InterruptHandler handler);
// "SIGINT", "Ctrl-C", ...: what `signal` is called here.
const char* InterruptName(int signal);
// Ends the program the way `signal` would have, from its handler, so that
// a caller sees it interrupted (a shell loop stops on Ctrl-C).
void EndByInterrupt(int signal);

// Files written under a temporary name and renamed into place.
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

// A stdio stream whose bytes can be read back, for a command that keeps
// what another part of the program writes (sweep keeps the bench's boxes).
class ScratchStream {
 public:
  ScratchStream();
  ~ScratchStream();
  ScratchStream(const ScratchStream&) = delete;
  ScratchStream& operator=(const ScratchStream&) = delete;
  // nullptr when none could be made.
  std::FILE* file() { return file_; }
  // Everything written so far.
  std::string Text();

 private:
  std::FILE* file_ = nullptr;
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// CPU pinning (`bench --pin`). The CPUs this process may run on, ascending;
// false with `error` when the system cannot tell or pin.
bool AllowedCpus(std::vector<int>& cpus, std::string& error);
// Binds the calling thread to `cpu`; false with `error`.
bool RunOnlyOn(int cpu, std::string& error);

// The display probe. True where windows reach their display through the
// environment (DISPLAY, WAYLAND_DISPLAY) and the toolkit aborts when it
// cannot: there the probe looks before the toolkit starts.
bool DisplayNamedByEnvironment();
// Runs `start` in a child process whose stdout and stderr are silenced;
// true when it returns, false when it ends the child otherwise (an abort,
// an exit) or outlives `timeout` (then it is killed). Where the display is
// not named by the environment the toolkit does not abort, and this
// returns true without a child.
bool SucceedsInChild(const std::function<void()>& start, std::chrono::milliseconds timeout);

}  // namespace vorlent
