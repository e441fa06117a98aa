// read_plain_decimal, the quick reading of number fields: where it gives a
// value, that value is parse_number's for the same prefix, bit for bit;
// everything it cannot judge it leaves to parse_number.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "data/number_text.h"

namespace velotrak {
namespace {

std::uint32_t bits_of(Single value) { return std::bit_cast<std::uint32_t>(value); }

// Random plain decimals (sign, leading zeros, up to 10 digits on each side
// of an optional point) followed by a byte that ends them or continues them
// differently, with the text cut or padded so that both the short texts at
// a buffer end and those with room after them are read.
TEST(PlainDecimal, AgreesWithParseNumberOnItsPrefix) {
  std::mt19937_64 random(2024);
  const std::string after[] = {",", " ", "\r", "", "x", "E5", ".", ".5", "%", "\0"};
  int taken = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string number;
    if (random() % 4 == 0) number += random() % 2 ? '-' : '+';
    number.append(random() % 3, '0');
    const auto digits = [&](std::size_t count) {
      for (std::size_t k = 0; k < count; ++k) number += static_cast<char>('0' + random() % 10);
    };
    digits(random() % 11);
    if (random() % 3 != 0) {
      number += '.';
      if (random() % 4 == 0) number.append(random() % 4, '0');
      digits(random() % 11);
    }
    std::string text = number + after[random() % std::size(after)];
    text.append(random() % 40, '7');

    Single value = 0.0f;
    std::size_t length = 0;
    if (!read_plain_decimal(text, value, length)) continue;
    ++taken;
    // The prefix read is the number (a further point or digit would have
    // been part of it), and parse_number gives the same bits for it.
    ASSERT_LE(length, text.size()) << text;
    const std::string prefix = text.substr(0, length);
    ASSERT_EQ(bits_of(value), bits_of(parse_number(prefix).value)) << text;
    if (length < text.size()) {
      const char next = text[length];
      ASSERT_FALSE(next >= '0' && next <= '9') << text;
    }
  }
  EXPECT_GT(taken, 100000);  // the quick reading is taken for most of them
}

// One row per case: whether the quick reading takes the text, and then the
// length and value it gives.
TEST(PlainDecimal, Cases) {
  const std::string pad(40, ',');
  struct Case {
    std::string text;
    bool taken;
    std::size_t length;
    Single value;
  };
  const Case cases[] = {
      {"12.5," + pad, true, 4, 12.5f},
      {"12.5,", true, 4, 12.5f},                 // no room for wide reads
      {"-.9943222\r" + pad, true, 9, -.9943222f},
      {"114.9148 ," + pad, true, 8, 114.9148f},
      {"7.," + pad, true, 2, 7.0f},
      {"-0," + pad, true, 2, 0.0f},              // zero is never -0
      {"00000000012.5," + pad, true, 13, 12.5f},  // leading zeros: more than 8 digits
      {"1234567.1234567," + pad, true, 15, 1234567.1234567f},
      {"12345678.1234567," + pad, true, 16, 12345678.1234567f},  // past 16 bytes
      {"123456789012345," + pad, true, 15, 123456789012345.0f},
      {"1234567890123456," + pad, false, 0, 0.0f},  // 16 significant digits
      {".00000000000000000000001," + pad, false, 0, 0.0f},  // below 10^-22
      {"8388608.5," + pad, false, 0, 0.0f},  // halfway between two Singles
      {"8388608.5,", false, 0, 0.0f},
      {"8388608.25," + pad, true, 10, 8388608.0f},
      {"-," + pad, false, 0, 0.0f},
      {".," + pad, false, 0, 0.0f},
      {"&H10," + pad, false, 0, 0.0f},
      {" 5," + pad, false, 0, 0.0f},
      {"", false, 0, 0.0f},
  };
  for (const Case& c : cases) {
    Single value = 0.0f;
    std::size_t length = 0;
    ASSERT_EQ(read_plain_decimal(c.text, value, length), c.taken) << c.text;
    if (!c.taken) continue;
    EXPECT_EQ(length, c.length) << c.text;
    EXPECT_EQ(bits_of(value), bits_of(c.value)) << c.text;
  }
  // The halfway value still reads as the even Single through parse_number.
  EXPECT_EQ(parse_number("8388608.5").value, 8388608.0f);
  EXPECT_EQ(parse_number("8388609.5").value, 8388610.0f);
}

// A prefix longer than parse_number examines is left to it.
TEST(PlainDecimal, PrefixLongerThanParseNumberExamines) {
  const std::string text = std::string(300, '0') + "1.5,";
  Single value = 0.0f;
  std::size_t length = 0;
  EXPECT_FALSE(read_plain_decimal(text, value, length));
  EXPECT_TRUE(read_plain_decimal(text.substr(300 - 250), value, length));
  EXPECT_EQ(value, 1.5f);
}

}  // namespace
}  // namespace velotrak
