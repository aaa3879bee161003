// The standard streams and the scratch stream on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "ground/streams.h"
#include "ground/windows_error.h"

namespace vorlent {

void PrepareStandardStreams() {
  // The formats the program prints end their lines with LF on every
  // system. A closed stream needs no stand-in here: Windows does not hand
  // its handle to the next file opened.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

ScratchStream::ScratchStream() {
  // A temporary file that Windows removes once closed, kept in memory
  // while it is small.
  char folder[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "vor", 0, name) == 0) return;
  const HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileA(name);
    return;
  }
  int error = 0;
  file_ = StreamOfHandle(file, "w+b", error);
}

ScratchStream::~ScratchStream() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string ScratchStream::Text() {
  if (file_ == nullptr) return {};
  std::fflush(file_);
  const long end = std::ftell(file_);
  if (end <= 0) return {};
  std::string text(static_cast<std::size_t>(end), '\0');
  std::rewind(file_);
  const std::size_t got = std::fread(text.data(), 1, text.size(), file_);
  std::fseek(file_, 0, SEEK_END);
  text.resize(got);
  return text;
}

}  // namespace vorlent
