/*
 * Escapes text for an HTML page, one character at a time. Ride text and host names are first
 * converted to UTF-8 and then go through append_html_text(), so one set of rules holds for all
 * three kinds of text.
 */
#include "tools/reports/html/html_text.h"

#include <cstdint>
#include <optional>

#include "base/cp437.h"
#include "base/utf8.h"
#include "tools/reports/output_text.h"

namespace velotrak {

namespace {

constexpr char32_t kReplacement = U'\uFFFD';

// A character that HTML's XML form does not take as text.
bool unfit(char32_t c) {
  // The mask ignores the lowest bit and the plane, so the last test catches the final two code
  // points of each plane: U+FFFE, U+FFFF, U+1FFFE and so on.
  return (c >= 0x80 && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

void append_escaped(std::string& out, char32_t c) {
  switch (c) {
    case U'&':
      out += "&amp;";
      return;
    case U'<':
      out += "&lt;";
      return;
    case U'>':
      out += "&gt;";
      return;
    case U'"':
      out += "&quot;";
      return;
    case U'\'':
      out += "&#39;";
      return;
    default:
      break;
  }
  // Tab and line feed come this way too, so neither reaches the page as itself.
  if (c < 0x20 || c == 0x7F) {
    // NUL has no symbol of its own in code page 437: a blank.
    const char32_t symbol = cp437_to_unicode(static_cast<std::uint8_t>(c));
    append_utf8(out, symbol < 0x20 ? U' ' : symbol);
  } else if (unfit(c)) {
    append_utf8(out, kReplacement);
  } else {
    append_utf8(out, c);
  }
}

}  // namespace

void append_html_text(std::string& out, std::string_view utf8) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[pos]);
    if (byte >= 0x80) {
      // On success the decoder moves pos past the character, so there is no step here.
      if (const std::optional<char32_t> c = decode_utf8(utf8, pos)) {
        append_escaped(out, *c);
      } else {
        // A byte that does not decode becomes one U+FFFD, and the step past it keeps the loop from
        // standing still.
        append_utf8(out, kReplacement);
        ++pos;
      }
      continue;
    }
    append_escaped(out, byte);
    ++pos;
  }
}

void append_html_ride_text(std::string& out, std::string_view cp437) {
  std::string utf8;
  append_ride_text_utf8(utf8, cp437);
  append_html_text(out, utf8);
}

void append_html_name(std::string& out, std::string_view name) {
  std::string utf8;
  append_name_utf8(utf8, name);
  append_html_text(out, utf8);
}

}  // namespace velotrak
