#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velotrak {

// The one UTF-8 codec of the program: keys typed or pasted, names and
// comments of recordings, the subcommands' output, the screen's glyphs.

// Appends the UTF-8 encoding of `c` (at most U+10FFFF). Inline: the
// renderer encodes every glyph it sends with it.
inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// What the bytes at the start of a text hold: a whole well-formed sequence
// (`length` bytes, `code_point`), the start of one that the text ends in
// (`cut`: `length` is the bytes there are), or bytes that start none
// (`invalid`: `length` is how many to pass over: the lead byte and the
// continuation bytes that fitted before the first that does not, so that
// byte starts afresh). Overlong forms, surrogates and values beyond
// U+10FFFF are invalid.
struct Utf8Sequence {
  enum class Kind { complete, cut, invalid };
  Kind kind = Kind::invalid;
  std::size_t length = 1;
  char32_t code_point = 0;
};
// `bytes` is not empty.
Utf8Sequence read_utf8(std::string_view bytes);

// The code point of the well-formed sequence at `pos`, moving `pos` past
// it; nothing, with `pos` unchanged, when none starts there.
inline std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos) {
  const Utf8Sequence sequence = read_utf8(text.substr(pos));
  if (sequence.kind != Utf8Sequence::Kind::complete) return std::nullopt;
  pos += sequence.length;
  return sequence.code_point;
}

}  // namespace velotrak
