// parse_number's quick route for a text that is a plain decimal and nothing
// else (a sign, digits, one point) against its general route, which the
// same digits take when a type suffix follows them: both give the same
// bits and the same end.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "data/number_text.h"
#include "data/short_decimal.h"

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
        "1234567890123456", ".00000000000000000000001", "8388608.5", "8388609.5", "8388608.25", "-",
        ".", "", "99999999999999999999999999999999999999"}) {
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

// parse_short_decimal, the data file's quick route: where it takes a text
// (and stops at its end) it gives parse_number's Single, bit for bit; it
// leaves alone what it cannot take exactly.
std::optional<std::uint32_t> short_bits(const std::string& text) {
  Single value = 1.0f;
  const char* stop = parse_short_decimal(text.data(), text.data() + text.size(), value);
  if (stop == nullptr) return std::nullopt;
  EXPECT_EQ(stop, text.data() + text.size()) << text;
  return bits_of(value);
}

void expect_as_parse_number(const std::string& text) {
  const std::optional<std::uint32_t> quick = short_bits(text);
  ASSERT_TRUE(quick) << text;
  const ParsedNumber parsed = parse_number(text);
  ASSERT_FALSE(parsed.refusal) << text;
  ASSERT_EQ(*quick, bits_of(parsed.value)) << text;
}

// Every mantissa below 2^24 in a stride, at every power of ten it takes,
// written with the point inside, before or after the digits, or with an
// exponent as the file writes it.
TEST(ShortDecimal, AgreesWithParseNumber) {
  for (std::uint32_t m = 0; m < (1u << 24); m += m < 100000 ? 1 : 997) {
    const std::string digits = std::to_string(m);
    for (int power = -10; power <= 10; ++power) {
      std::string text;
      if (power > 0) {
        text = digits + "E+" + (power < 10 ? "0" : "") + std::to_string(power);
      } else if (static_cast<std::size_t>(-power) < digits.size()) {
        text = digits;
        text.insert(text.size() + static_cast<std::size_t>(power), ".");
      } else {
        text = "." + std::string(static_cast<std::size_t>(-power) - digits.size(), '0') + digits;
      }
      expect_as_parse_number(m % 3 == 0 ? "-" + text : text);
    }
  }
}

TEST(ShortDecimal, Edges) {
  struct Row {
    const char* text;
    bool taken;
  };
  // clang-format off
  const Row rows[] = {
      {"25.5", true}, {"-.5", true}, {"+12", true}, {"7.", true}, {"1.234568E+07", true},
      {"1.234568e-02", true}, {"5.D2", true}, {"-0", true}, {"-0.000", true},
      {"16777215", true}, {".0000000001", true}, {"1E+10", true}, {"9999999E+03", true},
      // Exactly halfway between two Singles: the even one.
      {"3355445E+01", true}, {"000000000000000001.5", true},  // 19 digits
      {"16777216", false},  // 2^24: its neighbours are no longer all Singles
      {"1E+11", false}, {".00000000001", false}, {"1E", false}, {"1E+", false},
      {"1E+1000", false}, {"", false}, {"-", false}, {".", false}, {"&H10", false},
      {"00000000000000000000001", false},  // more digits than are counted safely
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    if (row.taken) {
      expect_as_parse_number(row.text);
    } else {
      EXPECT_FALSE(short_bits(row.text));
    }
  }
  EXPECT_FALSE(std::signbit(parse_number("-0").value));
  Single value = 0.0f;
  const std::string rest = "12.5,3";
  EXPECT_EQ(parse_short_decimal(rest.data(), rest.data() + rest.size(), value), rest.data() + 4);
  EXPECT_EQ(value, 12.5f);
}

// The word route of parse_short_decimal against its byte-by-byte route:
// the same end, value bits and shape for every text, whatever bytes follow
// it within the word. Every text of up to five bytes over an alphabet that
// holds each byte the word route tells apart (and '/' and ':', the bytes
// beside the digits), each with three tails, and random texts of up to 14
// bytes, mostly digits.
void expect_word_as_bytewise(const std::string& bytes, std::size_t size) {
  const char* const first = bytes.data();
  const char* const last = first + size;
  Single word_value = 1.0f, byte_value = 1.0f;
  DecimalShape word_shape{99, 99}, byte_shape{99, 99};
  const char* const word_stop = parse_short_decimal(first, last, word_value, &word_shape);
  const char* const byte_stop = parse_short_decimal_bytewise(first, last, byte_value, &byte_shape);
  ASSERT_EQ(word_stop, byte_stop) << bytes.substr(0, size);
  if (word_stop == nullptr) return;
  ASSERT_EQ(bits_of(word_value), bits_of(byte_value)) << bytes.substr(0, size);
  ASSERT_EQ(word_shape.last_digit_power, byte_shape.last_digit_power) << bytes.substr(0, size);
  ASSERT_EQ(word_shape.digits, byte_shape.digits) << bytes.substr(0, size);
}

TEST(ShortDecimal, ReadAWordAtATimeAsByteByByte) {
  static constexpr char kAlphabet[] = "059.-+EeDd,/:\xff";
  constexpr std::size_t kLetters = sizeof kAlphabet - 1;
  const std::string tails[] = {"", ",1.5,\"ride\"", "\r\n\"6-1-91\",2"};
  std::string text;
  for (std::size_t size = 0; size <= 5; ++size) {
    std::size_t combinations = 1;
    for (std::size_t k = 0; k < size; ++k) combinations *= kLetters;
    for (std::size_t n = 0; n < combinations; ++n) {
      text.clear();
      for (std::size_t k = 0, rest = n; k < size; ++k, rest /= kLetters) {
        text += kAlphabet[rest % kLetters];
      }
      for (const std::string& tail : tails) {
        const std::string bytes = text + tail;
        expect_word_as_bytewise(bytes, bytes.size());
        if (HasFatalFailure()) return;
      }
    }
  }
  std::mt19937_64 random(1991);
  for (int i = 0; i < 1000000; ++i) {
    text.clear();
    const std::size_t size = 1 + random() % 14;
    for (std::size_t k = 0; k < size; ++k) {
      // Mostly digits, so that long numbers are common.
      text += random() % 3 != 0 ? static_cast<char>('0' + random() % 10)
                                : kAlphabet[random() % kLetters];
    }
    expect_word_as_bytewise(text, text.size());
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace velotrak
