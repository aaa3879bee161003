// What a command adds when a map did not load. The loader's own line stays
// as it is ("Error " and a description, which names no file); this one
// names the command and the file and, where the file shows what it is, how
// to make a map of it.
#pragma once

#include <string>
#include <string_view>

namespace vorlent {

enum class MapFileKind {
  kOther,     // missing, unreadable, or no text either command reads
  kTextMap,   // what `map pack` reads (author, size, tiles)
  kGridText,  // what `map import` reads (type, height, width, map)
};

// Looks at the first line of `path` that is no comment; a file that cannot
// be opened without waiting or is no regular file is kOther.
MapFileKind KindOfMapFile(const std::string& path);

// How to make a map of `path` ("it is a text map; `ai_test map pack ...`
// makes ..."), or empty when the file shows no such way.
std::string MapLoadCure(const std::string& path);

// Why `path` is no map file, as `map show` says it ("no name terminator
// among the first 127 name bytes"); empty when it cannot be read or is one.
std::string MapFileFault(const std::string& path);

// "ai_test trace: cannot load the map FILE" and the cure, or the file's
// fault, one line without its break (a long path cut). `command` is the command's full name ("ai_test trace").
std::string MapLoadNote(std::string_view command, const std::string& path);

// The note on stderr, for the commands that print the loader's message.
void PrintMapLoadNote(std::string_view command, const std::string& path);

}  // namespace vorlent
