// Where a command's output goes, standard output or a file, with every
// write, the final flush and the close checked: a lost output is reported,
// never taken for success.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vorlent {

class Output {
 public:
  // Standard output.
  Output();
  // The file at `path`, created or emptied. The open never waits: a FIFO
  // without a reader is refused at once. ok() is false when it cannot be
  // opened. `what` goes before the path in Failure() ("the picture ").
  explicit Output(const std::string& path, std::string_view what = "");
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // Closes a file that Finish has not closed (a failed run's output).
  ~Output();

  // Writes the bytes; after a failure nothing more is written.
  void Write(std::string_view bytes);
  // Hands what is buffered on, for output that a reader follows line by
  // line; false when any write failed.
  bool Flush();
  // Flushes and, for a file, closes it; false when any write failed.
  bool Finish();

  bool ok() const { return error_ == 0; }
  // "cannot write NAME: reason", for the one-line report.
  std::string Failure() const;
  // Writes "ai_test COMMAND: " and Failure() as one line to stderr and
  // returns the exit status of a lost output.
  int Report(std::string_view command) const;

 private:
  void Fail(int error);

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::string name_;
  int error_ = 0;
};

// Flushes stdout and the C++ streams on it; false with errno set when
// anything written to standard output was lost.
bool StandardOutputWritten();

}  // namespace vorlent
