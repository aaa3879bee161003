// Bytes that a line of text cannot show as they are, written as \xNN with
// upper-case hex digits: for map author names and scenario member names.
// It lives with the map texts, the lowest library of its users (the JSON
// reader and check's verdict stand on it too).
#pragma once

#include <string>
#include <string_view>

namespace vorlent {

constexpr bool IsPrintableAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

// Appends "\xNN" for `byte`.
inline void AppendHexEscape(std::string& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// `text` with every byte that is not printable ASCII, and every byte in
// `also`, as \xNN.
inline std::string HexEscaped(std::string_view text, std::string_view also = {}) {
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (IsPrintableAscii(byte) && also.find(ch) == std::string_view::npos) {
      out += ch;
    } else {
      AppendHexEscape(out, byte);
    }
  }
  return out;
}

}  // namespace vorlent
