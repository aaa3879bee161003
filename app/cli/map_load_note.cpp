#include "app/cli/map_load_note.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/cli/json_read.h"
#include "app/map/map_text.h"
#include "ground/file_read.h"
#include "world/map_format.h"

namespace vorlent {

namespace {

// Enough for the comment lines a text map starts with.
constexpr std::size_t kLookAt = 4096;

// The word must end the line or be followed by a blank: "size 20" counts for "size", "sizes 20"
// does not.
bool StartsWord(std::string_view line, std::string_view word) {
  return line.starts_with(word) && (line.size() == word.size() || line[word.size()] == ' ');
}

// `path`'s base name with its extension turned into ".map", in the folder
// the user is in: the OUT a cure suggests.
std::string MapNameFor(const std::string& path) {
  std::filesystem::path name = std::filesystem::path(path).filename();
  name.replace_extension(".map");
  // "arena.txt" gives "arena.map", but "arena.map" would give its own name, so it becomes
  // "arena-packed.map" and the suggested command does not write over its input.
  if (name == std::filesystem::path(path).filename()) name.replace_filename(name.stem().string() + "-packed.map");
  return name.string();
}

// The first `bytes` bytes of the file (all of a shorter one) and its
// length; false when it cannot be opened without waiting or read.
template <class Bytes>
bool ReadHead(const std::string& path, std::size_t bytes, Bytes& head, std::uint64_t& length) {
  head.resize(bytes);
  try {
    RegularFile file(path);
    length = file.size();
    std::size_t have = 0;
    while (have < head.size()) {
      const std::size_t got = file.Read(reinterpret_cast<char*>(head.data()) + have, head.size() - have);
      if (got == 0) break;
      have += got;
    }
    head.resize(have);
  } catch (const FileReadError&) {
    return false;
  }
  return true;
}

}  // namespace

MapFileKind KindOfMapFile(const std::string& path) {
  std::string head;
  std::uint64_t length = 0;
  if (!ReadHead(path, kLookAt, head, length)) return MapFileKind::kOther;
  for (std::size_t at = 0; at < head.size();) {
    std::size_t end = head.find('\n', at);
    if (end == std::string::npos) end = head.size();
    std::string_view line = std::string_view(head).substr(at, end - at);
    at = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    if (StartsWord(line, "author") || StartsWord(line, "size") || StartsWord(line, "tiles"))
      return MapFileKind::kTextMap;
    if (StartsWord(line, "type")) return MapFileKind::kGridText;
    return MapFileKind::kOther;
  }
  return MapFileKind::kOther;
}

std::string MapLoadCure(const std::string& path) {
  switch (KindOfMapFile(path)) {
    case MapFileKind::kTextMap:
      return "it is a text map; `ai_test map pack " + path + " " + MapNameFor(path) +
             "` makes the binary map to give instead";
    case MapFileKind::kGridText:
      return "it is a grid map text; `ai_test map import " + path + " " + MapNameFor(path) +
             " --ring` makes the binary map to give instead";
    case MapFileKind::kOther: break;
  }
  return "";
}

std::string MapFileFault(const std::string& path) {
  std::vector<std::uint8_t> head;
  std::uint64_t length = 0;
  if (!ReadHead(path, map_format::kHeadBytes, head, length)) return "";
  try {
    MapFileExtent(head, length);
  } catch (const MapFormatError& e) {
    return e.what();
  }
  return "";
}

std::string MapLoadNote(std::string_view command, const std::string& path) {
  const std::string note = std::string(command) + ": cannot load the map " + ShownPath(path);
  if (const std::string cure = MapLoadCure(path); !cure.empty()) return note + ": " + cure;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return note + ": no such file";
  // The loader says only "Error " of a file that is no map; the reason is
  // the one `map show` gives.
  if (const std::string fault = MapFileFault(path); !fault.empty()) return note + ": " + fault;
  return note;
}

void PrintMapLoadNote(std::string_view command, const std::string& path) {
  std::fprintf(stderr, "%s\n", MapLoadNote(command, path).c_str());
}

}  // namespace vorlent
