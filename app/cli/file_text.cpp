#include "app/cli/file_text.h"

#include <cstdio>
#include <fstream>
#include <ios>
#include <iterator>

namespace vorlent {

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // A directory opens but fails on the first read, which the stream buffer
  // reports by throwing.
  try {
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return false;
  }
  return !in.bad();
}

bool ReadInputFile(const char* command, const std::string& path, std::string& out) {
  if (ReadWholeFile(path, out)) return true;
  std::fprintf(stderr, "%s: cannot read %s\n", command, path.c_str());
  return false;
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

}  // namespace vorlent
