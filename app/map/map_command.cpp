// ai_test map pack SRC OUT | ai_test map show FILE
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/cli/exit_status.h"
#include "app/cli/file_text.h"
#include "app/commands.h"
#include "world/map_text.h"

namespace vorlent {

namespace {

int Pack(const std::string& src, const std::string& out_path) {
  std::string text;
  if (!ReadWholeFile(src, text)) {
    std::cerr << "ai_test map pack: cannot read " << src << "\n";
    return kExitLoadFailed;
  }
  try {
    const std::vector<std::uint8_t> bytes = EncodeMapFile(ParseMapText(text));
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << "ai_test map pack: cannot write " << out_path << "\n";
      return kExitLoadFailed;
    }
  } catch (const MapFormatError& e) {
    std::cerr << "ai_test map pack: " << src << ": " << e.what() << "\n";
    return kExitLoadFailed;
  }
  return kExitOk;
}

int Show(const std::string& path) {
  std::string raw;
  if (!ReadWholeFile(path, raw)) {
    std::cerr << "ai_test map show: cannot read " << path << "\n";
    return kExitLoadFailed;
  }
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
  CLI::App app{"Pack text maps into the binary map format and back", "ai_test map"};
  app.require_subcommand(1);
  std::string src, out, file;
  CLI::App* pack = app.add_subcommand("pack", "pack a text map SRC into the binary file OUT");
  pack->add_option("SRC", src, "text map")->required();
  pack->add_option("OUT", out, "binary map to write")->required();
  CLI::App* show = app.add_subcommand("show", "print the binary map FILE as text");
  show->add_option("FILE", file, "binary map")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "ai_test map: " << e.what() << "\n";
    return kExitBadArguments;
  }
  return pack->parsed() ? Pack(src, out) : Show(file);
}

}  // namespace vorlent
