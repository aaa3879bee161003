// JSON text in the layout the run command prints: members sorted by name,
// ", " between items and ": " after names, all on one line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace vorlent {

// The value as one line of text; strings are ASCII with \u escapes.
std::string JsonText(const nlohmann::json& value);

}  // namespace vorlent
