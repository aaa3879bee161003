// The name a slip of the keyboard was meant to be: `bnech` for `bench`,
// `--second` for `--seconds`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlent {

// The edits (insert, delete, replace a character, swap two side by side)
// that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The name among `names` closest to `typed`: within one edit for names of
// up to four letters, two up to eight, three beyond (dashes not counted),
// or the one name `typed` begins. The first of equals wins; nullopt when no
// name is that close, `typed` is one of them or has fewer than 3 letters.
std::optional<std::string> NearestName(std::string_view typed, const std::vector<std::string>& names);

}  // namespace vorlent
