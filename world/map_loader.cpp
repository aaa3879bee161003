#include "world/map_loader.h"

#include <cerrno>
#include <cstdint>
#include <optional>

#include "ground/file_read.h"
#include "world/map_format.h"

namespace vorlent {

namespace {

namespace format = map_format;

// A format failure: no error, so the message is "Error " and nothing else.
struct FormatFailure {};

// The open map file; closed on every way out of the loader.
class MapFileReader {
 public:
  explicit MapFileReader(const std::string& path) {
    try {
      file_.emplace(path);
    } catch (const FileReadError& e) {
      const ErrorNumber number = e.number() == ENOENT ? ErrorNumber::FileNotFound : ErrorNumber::FileAccess;
      throw RunError(number, e.what());
    }
    bytes_.emplace(*file_);
    length_ = static_cast<long long>(file_->size());
  }

  long long length() const { return length_; }
  bool at_end() const { return ended_; }
  // True once every byte of the file has been read.
  bool exhausted() const { return ended_ || consumed_ >= length_; }

  // The next byte; past the end of the file the read gives 0 and sets
  // at_end. A read error raises a file access error.
  std::uint8_t ReadByte() {
    std::uint8_t byte = 0;
    bool got = false;
    try {
      got = bytes_->Next(byte);
    } catch (const FileReadError& e) {
      throw RunError(ErrorNumber::FileAccess, e.what());
    }
    if (!got) {
      ended_ = true;
      return 0;
    }
    ++consumed_;
    return byte;
  }

  i16 ReadInt16() {
    const std::uint16_t lo = ReadByte();
    const std::uint16_t hi = ReadByte();
    return static_cast<i16>(static_cast<std::uint16_t>(lo | (hi << 8)));
  }

 private:
  std::optional<RegularFile> file_;
  std::optional<ByteReader> bytes_;
  long long length_ = 0;
  long long consumed_ = 0;
  bool ended_ = false;
};

void ReadInto(World& world, Platform& platform, MapFileReader& file) {
  if (file.length() < static_cast<long long>(format::kMinFileBytes)) throw FormatFailure{};
  if (file.ReadByte() != format::kSignature) throw FormatFailure{};
  // Both sizes are stored before the name is looked at, so a bad name leaves
  // them disagreeing with the previous Map.
  world.MapWidth = file.ReadInt16();
  world.MapHeight = file.ReadInt16();

  // The author name is read and dropped; the count test comes first, so an
  // end mark read as the byte after the name field does not save the load.
  for (std::size_t count = 1;; ++count) {
    const std::uint8_t byte = file.ReadByte();
    platform.Yield();
    if (count > format::kMaxNameField) throw FormatFailure{};
    if (byte == format::kNameEnd && !file.at_end()) break;
  }

  world.Map.Recreate(world.MapWidth, world.MapHeight);

  // Tiles are stored column by column. Counters are wide so 32767 x 32767
  // passes without overflow; once the file has ended the remaining cells are
  // already 0, so the loop stops there.
  for (std::int32_t col = 1; col <= world.MapWidth; ++col) {
    for (std::int32_t row = 1; row <= world.MapHeight; ++row) {
      if (file.exhausted()) return;
      platform.Yield();
      const std::uint8_t tile = file.ReadByte();
      if (file.at_end()) return;
      world.Map.Set(col, row, tile);
    }
  }
}

}  // namespace

bool LoadMap(World& world, Platform& platform, const std::string& path) {
  std::string description;
  try {
    MapFileReader file(path);
    ReadInto(world, platform, file);
    return true;
  } catch (const FormatFailure&) {
    description.clear();
  } catch (const RunError& error) {
    description = error.description();
  }
  // The reader is out of scope here, so the file is closed before the box.
  platform.MessageBox("Error " + description);
  return false;
}

}  // namespace vorlent
