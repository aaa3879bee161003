// Where a command's output goes, standard output or a file, with every
// write, the final flush and the close checked: a lost output is reported,
// never taken for success.
//
// A file is complete or absent: it is written beside its destination under
// a temporary name and renamed into place by Finish only once every byte is
// written and the file closed. A failed or abandoned output removes the
// temporary file (so do SIGINT, SIGTERM and SIGHUP, see output_cleanup.h),
// and the destination keeps what it held. Two writers of one destination
// leave one of the two whole files.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vorlent {

// Whether a finished file is also flushed to the disk before its rename: a
// map is, a picture that can be drawn again need not be.
enum class Durability { kSynced, kRenamed };

class Output {
 public:
  // Standard output.
  Output();
  // The file at `path`, replaced once finished. A destination that exists
  // and is no regular file (a FIFO, a device such as /dev/full) is written
  // directly; its open never waits: a FIFO without a reader is refused at
  // once. ok() is false when it cannot be opened. `what` goes before the
  // path in Failure() ("the picture ").
  explicit Output(const std::string& path, std::string_view what = "", Durability durability = Durability::kSynced);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // Closes and removes a file that Finish has not put in place (a failed
  // run's output).
  ~Output();

  // Writes the bytes; after a failure nothing more is written.
  void Write(std::string_view bytes);
  // Hands what is buffered on, for output that a reader follows line by
  // line; false when any write failed.
  bool Flush();
  // Flushes and, for a file, closes it and puts it in place; false when
  // any write failed (the destination is then left as it was).
  bool Finish();

  bool ok() const { return error_ == 0; }
  // "cannot write NAME: reason", for the one-line report.
  std::string Failure() const;
  // Writes "ai_test COMMAND: " and Failure() as one line to stderr and
  // returns the exit status of a lost output.
  int Report(std::string_view command) const;

 private:
  void Fail(int error);
  void OpenDirect(const std::string& path);
  void OpenBeside(const std::string& destination);
  bool Commit();
  void Abandon();

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::string name_;
  std::string destination_;  // empty: written in place (stdout, a device)
  std::string temporary_;
  Durability durability_ = Durability::kSynced;
  int error_ = 0;
  std::string reason_;  // said instead of error_'s text where that would mislead
};

// Flushes stdout and the C++ streams on it; false with errno set when
// anything written to standard output was lost.
bool StandardOutputWritten();

}  // namespace vorlent
