#include "app/cli/json_read.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "app/map/hex_escape.h"

namespace vorlent {

using nlohmann::json;

JsonRefused::JsonRefused(std::string member, const std::string& reason)
    : std::runtime_error(member.empty() ? reason : member + ": " + reason),
      member_(std::move(member)),
      reason_(reason) {}

std::string EchoedInput(std::string_view text, std::size_t max_bytes) {
  // The bound holds for the escaped text, which may be four times as long.
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (out.size() >= max_bytes) return out + "...";
    const auto byte = static_cast<unsigned char>(text[k]);
    if (IsPrintableAscii(byte) && byte != '\\') {
      out += text[k];
    } else {
      AppendHexEscape(out, byte);
    }
  }
  return out;
}

std::string ShownPath(const std::string& path) {
  constexpr std::size_t kLongest = 200;
  if (path.size() <= kLongest) return path;
  return path.substr(0, kLongest / 2) + "..." + path.substr(path.size() - kLongest / 2);
}

namespace {

// "line L, column C" of the byte at `offset`, both from 1.
std::string Position(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t k = 0; k < offset; ++k)
    if (text[k] == '\n') {
      ++line;
      line_start = k + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - line_start + 1);
}

// nlohmann's message without its "[json.exception...] parse error at ...:"
// prefix (the position is given as line and column instead), cut to fit.
std::string ParserReason(const std::string& what) {
  std::string_view reason = what;
  if (reason.starts_with("[json.exception.")) {
    const std::size_t close = reason.find("] ");
    if (close != std::string_view::npos) reason.remove_prefix(close + 2);
  }
  if (reason.starts_with("parse error")) {
    const std::size_t colon = reason.find(": ");
    if (colon != std::string_view::npos) reason.remove_prefix(colon + 2);
  }
  return EchoedInput(reason, 160);
}

// Builds the value from nlohmann's SAX reader, which keeps no more than a
// bit per level and never rescans (its callback parser looks over the
// parent array again after every object). Each open object or array is a
// level of its own, moved into its parent when it closes.
class Builder {
 public:
  Builder(std::string_view text, const JsonReadOptions& options) : text_(text), options_(options) {}

  bool null() { return Scalar(json(nullptr)); }
  bool boolean(bool b) { return Scalar(json(b)); }
  bool number_integer(json::number_integer_t n) { return Scalar(json(n)); }
  bool number_unsigned(json::number_unsigned_t n) {
    if (!levels_.empty() && n <= 255) {
      Level& top = levels_.back();
      if (top.pack == Pack::kEither || top.pack == Pack::kRow) {
        ++top.items;
        top.pack = Pack::kRow;
        top.bytes.push_back(static_cast<std::uint8_t>(n));
        return true;
      }
    }
    return Scalar(json(n));
  }
  bool number_float(json::number_float_t x, const json::string_t&) { return Scalar(json(x)); }
  bool string(json::string_t& s) { return Scalar(json(std::move(s))); }
  bool binary(json::binary_t& b) { return Scalar(json::binary(std::move(b))); }

  bool start_object(std::size_t) { return Open(json::object(), Pack::kNone); }
  bool start_array(std::size_t) { return Open(json::array(), options_.pack_byte_rows ? Pack::kEither : Pack::kNone); }
  bool key(json::string_t& name) {
    Level& top = levels_.back();
    if (options_.refuse_repeated_members && top.value.contains(name)) {
      top.name = std::move(name);
      failure_ = {Path(), "given twice"};
      return false;
    }
    top.name = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // The position counts the byte read last, the one at fault.
    failure_ = {
        "", "not valid JSON at " + Position(text_, position == 0 ? 0 : position - 1) + ": " + ParserReason(e.what())};
    return false;
  }

  json& root() { return root_; }
  std::pair<std::string, std::string>& failure() { return failure_; }

 private:
  // How an array's items are kept while it is read: not packed, not yet
  // known, as a row of bytes, or as a grid (rows of bytes of one length,
  // each row's bytes after the previous one's).
  enum class Pack { kNone, kEither, kRow, kGrid };

  struct Level {
    json value;             // the object, or the array's unpacked items
    std::string name;       // an object's member read last
    std::size_t items = 0;  // an array's items begun so far
    Pack pack = Pack::kNone;
    std::vector<std::uint8_t> bytes;
    std::size_t row_bytes = 0;  // a grid's row length
    bool streamed = false;      // items go to on_item
  };

  // The path of the member or item being read, names cut for the message.
  std::string Path() const {
    std::string path;
    for (const Level& level : levels_) {
      if (level.value.is_object()) {
        if (!path.empty()) path += '.';
        path += EchoedInput(level.name);
      } else {
        path += "[" + std::to_string(level.items == 0 ? 0 : level.items - 1) + "]";
      }
    }
    // Many long names keep the path's start and its end.
    constexpr std::size_t kLongest = 200;
    if (path.size() > kLongest) path = path.substr(0, kLongest / 2) + "..." + path.substr(path.size() - kLongest / 2);
    return path;
  }

  // The packed items as values, once an item comes that is not packed.
  static void Unpack(Level& level) {
    if (level.pack == Pack::kRow) {
      for (const std::uint8_t b : level.bytes) level.value.push_back(json(b));
    } else if (level.pack == Pack::kGrid) {
      for (std::size_t at = 0; at < level.bytes.size(); at += level.row_bytes) {
        const auto row = level.bytes.begin() + static_cast<std::ptrdiff_t>(at);
        level.value.push_back(
            json::binary(std::vector<std::uint8_t>(row, row + static_cast<std::ptrdiff_t>(level.row_bytes))));
      }
    }
    level.pack = Pack::kNone;
    std::vector<std::uint8_t>().swap(level.bytes);
  }

  // A whole value into the object or array open now, or as the root.
  void Put(json v) {
    if (levels_.empty()) {
      root_ = std::move(v);
      return;
    }
    Level& top = levels_.back();
    if (top.value.is_object()) {
      top.value[top.name] = std::move(v);
    } else if (top.streamed) {
      options_.on_item(top.items - 1, v);
    } else {
      Unpack(top);
      top.value.push_back(std::move(v));
    }
  }

  bool Scalar(json v) {
    if (!levels_.empty() && levels_.back().value.is_array()) ++levels_.back().items;
    Put(std::move(v));
    return true;
  }

  bool Open(json container, Pack pack) {
    ++opened_;
    if (levels_.size() >= kMaxJsonDepth) {
      failure_ = {"",
                  "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at " + Position(text_, Offset())};
      return false;
    }
    if (!levels_.empty() && levels_.back().value.is_array()) ++levels_.back().items;
    const bool streamed = options_.streamed_member != nullptr && options_.on_item && container.is_array() &&
                          levels_.size() == 1 && levels_[0].value.is_object() &&
                          levels_[0].name == options_.streamed_member;
    levels_.push_back(Level{std::move(container), {}, 0, streamed ? Pack::kNone : pack, {}, 0, streamed});
    return true;
  }

  bool Close() {
    Level done = std::move(levels_.back());
    levels_.pop_back();
    if (done.pack == Pack::kRow) {
      // A row joins a grid being packed in its parent, when it fits one.
      if (!levels_.empty()) {
        Level& top = levels_.back();
        const bool fits = top.pack == Pack::kEither || (top.pack == Pack::kGrid && top.row_bytes == done.bytes.size());
        if (fits && top.value.is_array() && top.value.empty()) {
          top.pack = Pack::kGrid;
          top.row_bytes = done.bytes.size();
          top.bytes.insert(top.bytes.end(), done.bytes.begin(), done.bytes.end());
          return true;
        }
      }
      Put(json::binary(std::move(done.bytes)));
    } else if (done.pack == Pack::kGrid) {
      Put(json::binary(std::move(done.bytes), done.row_bytes));
    } else {
      Put(std::move(done.value));
    }
    return true;
  }

  // The byte where the too-deep container opens, the `opened_`-th bracket
  // outside strings, found again in the text for the message only.
  std::size_t Offset() const {
    std::size_t seen = 0;
    bool in_string = false;
    for (std::size_t k = 0; k < text_.size(); ++k) {
      const char ch = text_[k];
      if (in_string) {
        if (ch == '\\')
          ++k;
        else if (ch == '"')
          in_string = false;
      } else if (ch == '"') {
        in_string = true;
      } else if (ch == '[' || ch == '{') {
        if (++seen == opened_) return k;
      }
    }
    return text_.size();
  }

  std::string_view text_;
  const JsonReadOptions& options_;
  json root_;
  std::vector<Level> levels_;
  std::pair<std::string, std::string> failure_;
  std::size_t opened_ = 0;  // objects and arrays opened so far
};

}  // namespace

json ReadJson(std::string_view text, const JsonReadOptions& options) {
  // The JSON reader takes a NUL byte for the end of the text and would
  // accept the part before it.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    throw JsonRefused("", "a NUL byte at offset " + std::to_string(nul));
  Builder builder(text, options);
  if (!json::sax_parse(text, &builder)) {
    auto& [member, reason] = builder.failure();
    throw JsonRefused(member, reason);
  }
  return std::move(builder.root());
}

}  // namespace vorlent
