// ai_test map pack SRC OUT | ai_test map show FILE |
// ai_test map import SRC OUT [--ring] [--author NAME]
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>

#include "app/cli/command_help.h"
#include "app/cli/command_line.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/file_text.h"
#include "app/cli/json_read.h"
#include "app/cli/map_load_note.h"
#include "app/cli/output.h"
#include "app/map/grid_map_import.h"
#include "app/map/map_files.h"
#include "app/map/map_text.h"
#include "ground/file_read.h"
#include "world/map_format.h"

namespace vorlent {

namespace {

// Pack, Import and Show share this report; `command` is the subcommand's name as typed, and the
// result is the exit status to return.
int CannotRead(const char* command, const std::string& path, const FileReadError& e) {
  std::cerr << "ai_test map " << command << ": cannot read " << ShownPath(path) << ": " << e.what() << "\n";
  return kExitLoadFailed;
}

// A failed write has its own status, apart from a source that could not be read, so a script can
// tell which end of the command failed.
int WriteMapFile(const char* command, const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::string reason;
  if (WriteWholeFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, reason)) return kExitOk;
  std::cerr << "ai_test map " << command << ": " << reason << "\n";
  return kExitOutputFailed;
}

// Reading and encoding share one try block, so a text that does not parse and a map that cannot be
// packed are reported alike. The two kinds of failure stay apart: an unreadable file goes to
// CannotRead, while a wrong format may earn a hint at the command that fits.
int Pack(const std::string& src, const std::string& out_path) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = EncodeMapFile(ReadMapTextFile(src));
  } catch (const FileReadError& e) {
    return CannotRead("pack", src, e);
  } catch (const MapFormatError& e) {
    // A grid map text or a binary map given for a text map: the command that reads it.
    std::string hint;
    // The kind of the file is asked only after the text parser has failed, so a good text map
    // never pays for the check.
    if (KindOfMapFile(src) == MapFileKind::kGridText) {
      hint = "; it is a grid map text: `ai_test map import " + src + " " + out_path + "` reads it";
    } else if (MapFileFault(src).empty()) {  // a whole binary map
      hint = "; it is a binary map already: `ai_test map show " + src + "` prints it as text";
    }
    std::cerr << "ai_test map pack: " << src << ": " << e.what() << hint << "\n";
    return kExitLoadFailed;
  }
  // OUT is opened only once the source has packed, so a bad source leaves it.
  return WriteMapFile("pack", out_path, bytes);
}

// The map in `path`, reading no more than the header, the name and the
// tiles it declares, and those only once the file is known to hold them.
MapImage ReadMapFile(const std::string& path) {
  RegularFile file(path);
  // The first buffer is the smaller of the file and kHeadBytes, so a short file is not asked for
  // more than it has.
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), map_format::kHeadBytes)));
  std::size_t have = 0;
  // Reads on from `have` until the buffer is full or the file ends, and may be called again after
  // the buffer has grown. A read may bring fewer bytes than asked, hence the loop.
  const auto fill = [&] {
    while (have < bytes.size()) {
      const std::size_t got = file.Read(bytes.data() + have, bytes.size() - have);
      if (got == 0) break;
      have += got;
    }
    // Cuts the buffer to what was read when the file ends early. When the map ends inside the
    // head, `have` is the larger, and this brings the buffer back to that length with zeros past
    // the last tile. Decoding does not look at those, but a 0 x 0 map without an author still
    // needs the minimum file length here.
    bytes.resize(have);
  };
  fill();
  // Checks the head and compares the declared tiles with the file's size before the buffer grows,
  // so a header claiming 32767 x 32767 in a tiny file raises MapFormatError and allocates nothing
  // for it.
  const std::uint64_t extent = MapFileExtent(bytes, file.size());
  bytes.resize(static_cast<std::size_t>(extent));
  fill();
  // The head is parsed a second time, now against the bytes in hand: a file that shrank after its
  // size was taken fails here as too short.
  return DecodeMapFile(bytes);
}

int Import(const std::string& src, const std::string& out_path, const GridImportOptions& options) {
  GridImport imported;
  try {
    imported = ReadGridMapFile(src, options);
  } catch (const FileReadError& e) {
    return CannotRead("import", src, e);
  }
  // A refused text counts as a bad argument and not as a failed load, unlike in Pack; the help
  // texts below promise the same statuses.
  if (!imported.map) {
    std::cerr << "ai_test map import: " << src << ": " << FormatRefusal(imported.refusal) << "\n";
    return kExitBadArguments;
  }
  std::vector<std::uint8_t> bytes;
  try {
    // An imported map has positive sizes and a tile for each cell, so of the packing checks only
    // those on the author can fail: longer than 126 bytes, or holding the byte 0x80.
    bytes = EncodeMapFile(*imported.map);
  } catch (const MapFormatError& e) {
    std::cerr << "ai_test map import: " << e.what() << "\n";  // the author name
    return kExitBadArguments;
  }
  // Reached only with the complete file in memory, so a refused source or author leaves OUT as it
  // was.
  return WriteMapFile("import", out_path, bytes);
}

// The map is read and decoded in full before the first line is printed, so a bad file prints no
// half map.
int Show(const std::string& path) {
  MapImage map;
  try {
    map = ReadMapFile(path);
  } catch (const FileReadError& e) {
    return CannotRead("show", path, e);
  } catch (const MapFormatError& e) {
    std::cerr << "ai_test map show: " << path << ": " << e.what() << "\n";
    return kExitLoadFailed;
  }
  Output out;
  // WriteMapText checks the map again outside the try block; a map that came out of DecodeMapFile
  // meets those checks already, so nothing is thrown here for its format.
  WriteMapText(map, [&out](std::string_view line) { out.Write(line); });
  // Whether the output arrived is known only after Finish, so the status is taken from it and not
  // from the single writes.
  return out.Finish() ? kExitOk : out.Report("map show");
}

}  // namespace

int MapCommand(int argc, char** argv) {
  CLI::App app{"Pack text maps into the binary map format and back, import grid maps", "ai_test map"};
  // Exactly one subcommand must be given; the choice at the end of this function relies on it.
  app.require_subcommand(1);
  // Pack and import both bind `src` and `out`, which works because only one of them can be parsed
  // in a run. The options keep references to these variables, so they have to live until parsing
  // is done.
  std::string src, out, file;
  CLI::App* pack = app.add_subcommand("pack", "pack a text map SRC into the binary file OUT");
  pack->add_option("SRC", src, "the text map (author, size, tiles, rows)")->required();
  pack->add_option("OUT", out, "the binary map to write")->required();
  CLI::App* show = app.add_subcommand("show", "print the binary map FILE as text");
  show->add_option("FILE", file, "the binary map")->required();
  // Holds the defaults, no ring and kGridMapAuthor, which stand when the flags are not given.
  GridImportOptions import_options;
  CLI::App* import = app.add_subcommand("import", "import a grid map SRC of the path-finding benchmark sets into OUT");
  import
      ->add_option("SRC", src,
                   "the grid map text (type, height, width, map, rows): '.', 'G' and 'S' become tile 0 (floor), "
                   "'T' and 'W' tile 3 (wall), '@' and 'O' tile 4 (hard wall)")
      ->required();
  import->add_option("OUT", out, "the binary map to write")->required();
  import->add_flag("--ring", import_options.ring,
                   "add a ring of hard walls (tile 4) around the map, so that no wave runs off it");
  import->add_option("--author", import_options.author, "the author's name (default: \"Moving AI Lab benchmark\")")
      ->option_text("NAME");
  const HelpExit wrote{kExitOk, "the map was written"};
  // For pack only: import names its own load failure, since there a bad text ends with
  // kExitBadArguments.
  const HelpExit unreadable{kExitLoadFailed, "SRC could not be read or is no valid map (file and line named)"};
  UseCommandHelp(app, {{"ai_test map pack SRC OUT", "ai_test map show FILE",
                        "ai_test map import SRC OUT [--ring] [--author NAME]"},
                       {},
                       {{"ai_test map pack maps/example-5x5.txt /tmp/5x5.map", "a text map into the binary format"},
                        {"ai_test map import maps/den201d-small.txt /tmp/den.map --ring", "a grid map, with a ring"}},
                       {StandardExit(kExitOk),
                        {kExitLoadFailed, "a source could not be read or is no valid map"},
                        {kExitBadArguments, "bad arguments, or a grid map refused (line and column named)"},
                        StandardExit(kExitOutputFailed)}});
  UseCommandHelp(*pack, {{"ai_test map pack SRC OUT"},
                         {},
                         {{"ai_test map pack maps/example-5x5.txt /tmp/5x5.map", "the 5 x 5 example, ready for trace"}},
                         {wrote, unreadable, StandardExit(kExitBadArguments), StandardExit(kExitOutputFailed)}});
  UseCommandHelp(*show, {{"ai_test map show FILE"},
                         {},
                         {{"ai_test map show maps/death.map", "the default map as the text that map pack reads"}},
                         {{kExitOk, "the map was printed"},
                          {kExitLoadFailed, "FILE could not be read or is no map"},
                          StandardExit(kExitBadArguments),
                          StandardExit(kExitOutputFailed)}});
  UseCommandHelp(*import, {{"ai_test map import SRC OUT [--ring] [--author NAME]"},
                           {},
                           {{"ai_test map import maps/den201d-small.txt /tmp/den.map --ring",
                             "the grid map inside a ring of hard walls, ready for trace and bench"}},
                           {wrote,
                            {kExitLoadFailed, "SRC could not be read"},
                            {kExitBadArguments, "bad arguments, or SRC refused (its line and column named)"},
                            StandardExit(kExitOutputFailed)}});
  // A status here means the run is already over, so no file has been touched yet; without one the
  // parsed values are ready.
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;
  if (import->parsed()) return Import(src, out, import_options);
  // With import ruled out and one subcommand required, whatever is not pack is show.
  return pack->parsed() ? Pack(src, out) : Show(file);
}

}  // namespace vorlent
