/*
 * Decodes one UTF-8 sequence from the front of a text: the lead byte fixes the length and the
 * first payload bits, then each continuation byte is range-checked before it adds six bits.
 */
#include "base/utf8.h"

#include <cstdint>

namespace velotrak {

Utf8Sequence read_utf8(std::string_view bytes) {
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = at(0);
  if (lead < 0x80) return {Utf8Sequence::Kind::complete, 1, lead};
  std::size_t length = 0;
  char32_t code_point = 0;
  // C0 and C1 could only start overlong two-byte forms, so the range begins at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return {};  // not a lead byte
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Tested before the byte is read: a text that ends after E2 82 is cut with length 2.
    if (i >= bytes.size()) return {Utf8Sequence::Kind::cut, i, 0};
    // The second byte's range rules out overlong forms, surrogates and
    // code points past U+10FFFF.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (i == 1) {
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    const std::uint8_t next = at(i);
    if (next < low || next > high) return {Utf8Sequence::Kind::invalid, i, 0};
    // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {Utf8Sequence::Kind::complete, length, code_point};
}

}  // namespace velotrak
