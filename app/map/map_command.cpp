// ai_test map pack SRC OUT | ai_test map show FILE |
// ai_test map import SRC OUT [--ring] [--author NAME]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/cli/command_line.h"
#include "app/cli/exit_status.h"
#include "app/cli/file_text.h"
#include "app/commands.h"
#include "world/grid_map_import.h"
#include "world/map_text.h"

namespace vorlent {

namespace {

int Pack(const std::string& src, const std::string& out_path) {
  std::string text;
  if (!ReadInputFile("ai_test map pack", src, text)) return kExitLoadFailed;
  try {
    if (!WriteWholeFile(out_path, EncodeMapFile(ParseMapText(text)))) {
      std::cerr << "ai_test map pack: cannot write " << out_path << "\n";
      return kExitLoadFailed;
    }
  } catch (const MapFormatError& e) {
    std::cerr << "ai_test map pack: " << src << ": " << e.what() << "\n";
    return kExitLoadFailed;
  }
  return kExitOk;
}

int Import(const std::string& src, const std::string& out_path, const GridImportOptions& options) {
  std::string text;
  if (!ReadInputFile("ai_test map import", src, text)) return kExitLoadFailed;
  const GridImport imported = ImportGridMap(text, options);
  if (!imported.map) {
    std::cerr << "ai_test map import: " << src << ": " << FormatRefusal(imported.refusal) << "\n";
    return kExitBadArguments;
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes = EncodeMapFile(*imported.map);
  } catch (const MapFormatError& e) {
    std::cerr << "ai_test map import: " << e.what() << "\n";  // the author name
    return kExitBadArguments;
  }
  if (!WriteWholeFile(out_path, bytes)) {
    std::cerr << "ai_test map import: cannot write " << out_path << "\n";
    return kExitOutputFailed;
  }
  return kExitOk;
}

int Show(const std::string& path) {
  std::string raw;
  if (!ReadInputFile("ai_test map show", path, raw)) return kExitLoadFailed;
  try {
    const MapImage map = DecodeMapFile(std::vector<std::uint8_t>(raw.begin(), raw.end()));
    std::cout << FormatMapText(map);
  } catch (const MapFormatError& e) {
    std::cerr << "ai_test map show: " << path << ": " << e.what() << "\n";
    return kExitLoadFailed;
  }
  return kExitOk;
}

}  // namespace

int MapCommand(int argc, char** argv) {
  CLI::App app{"Pack text maps into the binary map format and back, import grid maps", "ai_test map"};
  app.require_subcommand(1);
  std::string src, out, file;
  CLI::App* pack = app.add_subcommand("pack", "pack a text map SRC into the binary file OUT");
  pack->add_option("SRC", src, "text map")->required();
  pack->add_option("OUT", out, "binary map to write")->required();
  CLI::App* show = app.add_subcommand("show", "print the binary map FILE as text");
  show->add_option("FILE", file, "binary map")->required();
  GridImportOptions import_options;
  CLI::App* import = app.add_subcommand("import", "import a grid map SRC of the path-finding benchmark sets into OUT");
  import->add_option("SRC", src, "grid map text (type, height, width, map, rows)")->required();
  import->add_option("OUT", out, "binary map to write")->required();
  import->add_flag("--ring", import_options.ring, "add a ring of hard walls (tile 4) around the map");
  import->add_option("--author", import_options.author, "author name (default: \"Moving AI Lab benchmark\")");
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;
  if (import->parsed()) return Import(src, out, import_options);
  return pack->parsed() ? Pack(src, out) : Show(file);
}

}  // namespace vorlent
