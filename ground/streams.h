// The standard streams and a stream kept in memory, as each system gives
// them: streams_posix.cpp and streams_windows.cpp.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vorlent {

// First thing in main: a closed standard stream gets a stand-in whose
// writes fail, so that its output cannot land in the next file opened, and
// standard output and error write their bytes as given (LF, never CR LF).
void PrepareStandardStreams();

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

}  // namespace vorlent
