/*
 * Pins the exact bytes of the texts that reports are built from: names and ride texts as UTF-8,
 * JSON strings, and numbers in three forms. Each function under test appends to a string, so a
 * case starts from an empty one unless several results are joined.
 */
#include "tools/reports/output_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace velotrak {
namespace {

using namespace std::string_literals;

// Bytes that form no valid sequence are read one at a time: in the cut case 0xE2 gives U+0393 and
// 0x82 gives U+00E9.
TEST(OutputText, NamesKeepWellFormedUtf8AndReadOtherBytesAsCodePage437) {
  const struct {
    std::string name;
    std::string utf8;
    // clang-format off
  } cases[] = {
      {"RideInfo.dat", "RideInfo.dat"},
      {"\xc3\xbc\xe2\x82\xac\xf0\x9f\x9a\xb2", "\u00fc\u20ac\U0001F6B2"},  // kept
      {"\x82t\xe9", "\u00e9t\u0398"},                 // code page 437 bytes
      {"\xc0\xaf", "\u2514\u00bb"},                   // an overlong slash
      {"\xed\xa0\x80", "\u03c6\u00e1\u00c7"},         // a surrogate
      {"\xf4\x90\x80\x80", "\u2320\u00c9\u00c7\u00c7"},  // beyond U+10FFFF
      {"a\xe2\x82", "a\u0393\u00e9"},                 // a cut sequence
      {"\xe2\x82" "a", "\u0393\u00e9" "a"},           // a broken one
  };
  // clang-format on
  for (const auto& c : cases) {
    std::string out;
    append_name_utf8(out, c.name);
    EXPECT_EQ(out, c.utf8) << c.name;
  }
}

TEST(OutputText, RideTextsMapOnlyTheUpperHalfOfCodePage437) {
  std::string out;
  append_ride_text_utf8(out, "\x01\x1b\t\"\\\x7f\x80\xff"s);
  EXPECT_EQ(out, "\x01\x1b\t\"\\\x7f\u00c7\u00a0");
}

TEST(OutputText, JsonStringsEscapeQuotesBackslashesAndControlBytes) {
  std::string out;
  // JSON demands escapes only for the quote, the backslash and bytes below 0x20, so 0x7F and the
  // UTF-8 bytes of U+00E9 pass through.
  append_json_string(out, "a\"b\\c\x01\n\x1f\x7f\u00e9"s);
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\u0001\\u000a\\u001f\x7f\u00e9\"");
}

TEST(OutputText, NumberTexts) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    Single value;
    std::string shortest;
    // JSON has no infinity or NaN, hence null. Negative zero needs its decimal point: nlohmann
    // reads -0 as an integer and loses the sign.
    std::string json;
  } cases[] = {
      {25.5f, "25.5", "25.5"},
      {0.1f, "0.1", "0.1"},
      {12345678.0f, "12345678", "12345678"},
      {1e-5f, "1e-05", "1e-05"},
      {-0.0f, "-0", "-0.0"},
      {inf, "inf", "null"},
      {-inf, "-inf", "null"},
      {std::numeric_limits<float>::quiet_NaN(), "nan", "null"},
  };
  for (const auto& c : cases) {
    std::string shortest;
    append_shortest(shortest, c.value);
    EXPECT_EQ(shortest, c.shortest);
    std::string json;
    append_json_number(json, c.value);
    EXPECT_EQ(json, c.json);
  }
  std::string two;
  append_two_decimals(two, 16.107142857);
  two += ' ';
  // Large values stay in plain digits, without an exponent.
  append_two_decimals(two, 1e7);
  two += ' ';
  append_two_decimals(two, -0.5);
  EXPECT_EQ(two, "16.11 10000000.00 -0.50");
}

}  // namespace
}  // namespace velotrak
