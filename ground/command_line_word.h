// The quoting of a Windows command line: a child started on Windows gets
// one string, which its C runtime splits into arguments again. The
// commands' children and the tests' children are both quoted here.
#pragma once

#include <string>
#include <vector>

namespace vorlent {

// `arg` as the C runtime's parser of a command line reads it back: as it
// is when it holds no blank or quote, else in quotes, with the backslashes
// before a quote or the closing quote doubled.
std::string CommandLineWord(const std::string& arg);
// The words of `argv`, each quoted, joined by single spaces.
std::string CommandLineOf(const std::vector<std::string>& argv);

}  // namespace vorlent
