// Reading JSON text from a file into nlohmann's values in one linear pass,
// with the nesting bounded, so that neither a deep nor a long input costs
// more than a small multiple of its size or overflows the stack later.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlent {

// No file the commands read nests deeper than a handful of levels.
inline constexpr std::size_t kMaxJsonDepth = 64;

struct JsonReadOptions {
  // A member given twice in one object is refused rather than keeping
  // only its last value without a word.
  bool refuse_repeated_members = false;
  // An array of integers 0..255 alone (a row of tiles or route cells)
  // becomes a binary value of one byte an item without a subtype, and an
  // array of such rows of one length (a grid) one binary value of every
  // row's bytes in turn, its subtype the row length: a state of a large
  // map then costs about a third of its text.
  bool pack_byte_rows = false;
  // The items of the array that the root object's member `streamed_member`
  // holds go to `on_item` (with their index) as each is read and are not
  // kept, so that a long list of small records (a session's keys) costs
  // no more than one record; the member is left an empty array.
  const char* streamed_member = nullptr;
  std::function<void(std::size_t index, const nlohmann::json& item)> on_item = nullptr;
};

// Text that is not JSON, nests too deep or repeats a member. member() is
// the path of the member at fault ("tanks[2].x", empty for the text as a
// whole); what() is "reason" or "member: reason", one line of bounded
// length with the input's bytes cut and escaped.
class JsonRefused : public std::runtime_error {
 public:
  JsonRefused(std::string member, const std::string& reason);
  const std::string& member() const { return member_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string member_, reason_;
};

// The value `text` holds; raises JsonRefused ("not valid JSON at line L,
// column C: ...", "nested deeper than 64 levels at line L, column C",
// "given twice", "a NUL byte at offset N").
nlohmann::json ReadJson(std::string_view text, const JsonReadOptions& options = {});

// A piece of input as it goes into a one-line message: bytes that are not
// printable ASCII and the backslash as \xNN, and no more than about
// `max_bytes` of it shown, "..." standing for the rest.
std::string EchoedInput(std::string_view text, std::size_t max_bytes = 64);

// A file path as a one-line message names it: as it is up to 200 bytes,
// a longer one by its start and its end (the file's name).
std::string ShownPath(const std::string& path);

}  // namespace vorlent
