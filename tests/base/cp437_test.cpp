/*
 * Checks the mapping between the 256 byte values and Unicode in both directions, and the UTF-8
 * written for a byte. Two tests walk the whole byte range for properties that must hold
 * everywhere; the others pin single values.
 */
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velotrak {
namespace {

// Zero is left out because it cannot round-trip: it reads as a blank, and a blank maps back to
// 0x20.
TEST(Cp437, EveryByteExceptZeroRoundTrips) {
  for (int byte = 1; byte < 256; ++byte) {
    auto back = unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(byte)));
    ASSERT_TRUE(back.has_value()) << "byte " << byte;
    EXPECT_EQ(*back, byte) << "byte " << byte;
  }
}

TEST(Cp437, ZeroShowsAsBlankAndBlankMapsToSpace) {
  EXPECT_EQ(cp437_to_unicode(0), U' ');
  EXPECT_EQ(unicode_to_cp437(U' '), 0x20);
}

TEST(Cp437, NoTwoBytesShareAGlyphAndNoGlyphIsAControlCode) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    char32_t c = cp437_to_unicode(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(seen.insert(c).second) << "byte " << byte;
    EXPECT_GE(c, 0x20u) << "byte " << byte;
    EXPECT_FALSE(c >= 0x7F && c < 0xA0) << "byte " << byte;
  }
}

struct GlyphRow {
  std::uint8_t byte;
  char32_t glyph;
  const char* utf8;
};

TEST(Cp437, KnownGlyphsAndTheirUtf8) {
  const GlyphRow rows[] = {
      {0x01, 0x263A, "\xE2\x98\xBA"}, {0x02, 0x263B, "\xE2\x98\xBB"},
      {0x07, 0x2022, "\xE2\x80\xA2"}, {0x0A, 0x25D9, "\xE2\x97\x99"},
      {0x1B, 0x2190, "\xE2\x86\x90"}, {0x41, 0x0041, "A"},
      {0x7F, 0x2302, "\xE2\x8C\x82"}, {0x80, 0x00C7, "\xC3\x87"},
      {0x9E, 0x20A7, "\xE2\x82\xA7"}, {0xB0, 0x2591, "\xE2\x96\x91"},
      {0xB2, 0x2593, "\xE2\x96\x93"}, {0xDB, 0x2588, "\xE2\x96\x88"},
      {0xE1, 0x00DF, "\xC3\x9F"},     {0xFE, 0x25A0, "\xE2\x96\xA0"},
      {0xFF, 0x00A0, "\xC2\xA0"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(cp437_to_unicode(row.byte), row.glyph) << "byte " << int(row.byte);
    // The string starts non-empty so that overwriting it, rather than appending to it, would fail.
    std::string out = "x";
    append_glyph_utf8(out, row.byte);
    EXPECT_EQ(out, std::string("x") + row.utf8) << "byte " << int(row.byte);
  }
}

TEST(Cp437, CodePointsOutsideTheTableHaveNoByte) {
  // A code point is not taken for the byte of the same value: U+0080 has none, while byte 0x80 is
  // U+00C7.
  for (char32_t c : {U'\0', U'\n', U'\x7F', U'\x80', U'\u20AC', U'\U0001F600'}) {
    EXPECT_FALSE(unicode_to_cp437(c).has_value()) << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace velotrak
