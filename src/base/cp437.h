#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velotrak {

// Code page 437: every byte 0-255 has a glyph (0x01 a smiling face, 0x1B an
// arrow, 0xB2 the dark shade block).
char32_t cp437_to_unicode(std::uint8_t byte);
// The byte whose glyph is `code_point`, if code page 437 has it.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);
// Appends the UTF-8 encoding of the byte's glyph.
void append_glyph_utf8(std::string& out, std::uint8_t byte);
// Appends a text of the data file in UTF-8: ASCII as it is, every other
// byte as its code page 437 character (0x82 as é).
void append_cp437_text_utf8(std::string& out, std::string_view bytes);

}  // namespace velotrak
