/*
 * Walks a JSON value recursively and writes brackets and separators itself, because nlohmann's
 * one-line dump puts no blanks after commas and colons. Names and plain values still go through
 * dump, whose last argument here asks for ASCII escapes.
 */
#include "app/cli/json_text.h"

namespace vorlent {

namespace {

void Append(const nlohmann::json& v, std::string& out) {
  if (v.is_object()) {
    // nlohmann's default object keeps its members sorted by name.
    out += '{';
    bool first = true;
    for (const auto& [name, item] : v.items()) {
      if (!first) out += ", ";
      first = false;
      out += nlohmann::json(name).dump(-1, ' ', true);
      out += ": ";
      Append(item, out);
    }
    out += '}';
  } else if (v.is_array()) {
    out += '[';
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (k != 0) out += ", ";
      Append(v[k], out);
    }
    out += ']';
  } else {
    out += v.dump(-1, ' ', true);
  }
}

}  // namespace

std::string JsonText(const nlohmann::json& value) {
  std::string out;
  Append(value, out);
  return out;
}

}  // namespace vorlent
