/*
 * Appends texts and numbers to a caller's buffer in the form that CSV, JSON or a terminal needs.
 * The text functions go through their input once, by byte where only ASCII characters matter and
 * by decoded character elsewhere. The number functions share one std::to_chars helper, so the
 * decimal point is a dot in every locale.
 */
#include "tools/reports/output_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/cp437.h"
#include "base/utf8.h"

namespace velotrak {

namespace {

template <typename T, typename... Format>
void append_to_chars(std::string& out, T value, Format... format) {
  // to_chars writes no terminating zero, so the end of the text comes from the returned pointer.
  std::array<char, 64> buf{};
  const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value, format...);
  out.append(buf.data(), result.ptr);
}

bool needs_quotes(std::string_view text) {
  // front() and back() below need at least one character; an empty field is written without
  // quotes.
  if (text.empty()) return false;
  if (text.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return blank(text.front()) || blank(text.back());
}

}  // namespace

// The quoting bytes are all below 128, so for a ride's text converted to
// UTF-8 the test on the converted text is the test on the ride's bytes.
void append_csv_text(std::string& out, std::string_view text) {
  if (!needs_quotes(text)) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_ride_text_utf8(std::string& out, std::string_view bytes) {
  append_cp437_text_utf8(out, bytes);
}

void append_name_utf8(std::string& out, std::string_view name) {
  std::size_t pos = 0;
  while (pos < name.size()) {
    // A successful decode moves pos past the whole sequence; after a failure pos is moved here by
    // a single byte, so a valid sequence right after a stray byte is still found.
    if (const std::optional<char32_t> c = decode_utf8(name, pos)) {
      append_utf8(out, *c);
    } else {
      append_utf8(out, cp437_to_unicode(static_cast<std::uint8_t>(name[pos])));
      ++pos;
    }
  }
}

void append_printable(std::string& out, std::string_view text, bool utf8) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::optional<char32_t> decoded = decode_utf8(text, pos);
    char32_t c = U'\uFFFD';
    if (decoded) {
      c = *decoded;
    } else {
      ++pos;
    }
    if (!utf8) {
      // Counts by character, not by byte: a two-byte é becomes one '?'.
      out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    } else if (c < 0x20 || c == 0x7F) {
      append_utf8(out, cp437_to_unicode(static_cast<std::uint8_t>(c)));
    } else if (c >= 0x80 && c <= 0x9F) {
      // Code page 437 has letters and signs at 128 to 159, which would pass for real text here.
      append_utf8(out, U'\uFFFD');
    } else {
      append_utf8(out, c);
    }
  }
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    // Where char is signed, bytes from 128 up would be negative and count as below 0x20.
    const auto byte = static_cast<std::uint8_t>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += ch;
    }
  }
  out += '"';
}

void append_shortest(std::string& out, Single value) { append_to_chars(out, value); }

void append_json_number(std::string& out, Single value) {
  if (!std::isfinite(value)) {
    out += "null";
  } else if (value == 0.0f && std::signbit(value)) {
    // Zero compares equal to negative zero, so only the sign bit tells them apart.
    out += "-0.0";
  } else {
    append_shortest(out, value);
  }
}

// The sign survives rounding: -0.001 gives "-0.00".
void append_two_decimals(std::string& out, double value) {
  append_to_chars(out, value, std::chars_format::fixed, 2);
}

}  // namespace velotrak
