// parse_number's quick route for a text that is a plain decimal and nothing
// else (a sign, digits, one point) against its general route, which the
// same digits take when a type suffix follows them: both give the same
// bits and the same end.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "data/number_text.h"

namespace velotrak {
namespace {

std::uint32_t bits_of(Single value) { return std::bit_cast<std::uint32_t>(value); }

void expect_same_routes(const std::string& text) {
  const ParsedNumber quick = parse_number(text);
  const ParsedNumber general = parse_number(text + "!");
  ASSERT_FALSE(quick.refusal) << text;
  ASSERT_FALSE(general.refusal) << text;
  ASSERT_EQ(bits_of(quick.value), bits_of(general.value)) << text;
  ASSERT_EQ(quick.exact, general.exact) << text;
  ASSERT_EQ(quick.next, text.size()) << text;
}

// Random plain decimals: sign, leading zeros, up to 10 digits on each side
// of an optional point, zeros after the point.
TEST(PlainDecimal, QuickRouteAgreesWithTheGeneralOne) {
  std::mt19937_64 random(2024);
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
    expect_same_routes(number);
  }
}

// The edges of the quick route: the digit counts and powers of ten it
// leaves to the general route, and a value halfway between two Singles.
TEST(PlainDecimal, Edges) {
  for (const char* text :
       {"12.5", "-.9943222", "7.", "-0", "00000000012.5", "1234567.1234567", "123456789012345",
        "1234567890123456", ".00000000000000000000001", "8388608.5", "8388609.5", "8388608.25",
        "-", ".", "", "99999999999999999999999999999999999999"}) {
    expect_same_routes(text);
  }
  // A halfway value reads as the Single nearest its digits, the even one.
  EXPECT_EQ(parse_number("8388608.5").value, 8388608.0f);
  EXPECT_EQ(parse_number("8388609.5").value, 8388610.0f);
  EXPECT_FALSE(std::signbit(parse_number("-0").value));
}

// Only the first 255 bytes of a text are examined, on either route.
TEST(PlainDecimal, LongTextReadUpToTheExaminedBytes) {
  const std::string text = std::string(300, '0') + "1.5";
  EXPECT_EQ(parse_number(text).value, 0.0f);
  EXPECT_EQ(parse_number(text.substr(300 - 250)).value, 1.5f);
}

}  // namespace
}  // namespace velotrak
