#include "data/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "failure.h"

namespace velotrak {
namespace {

struct FormatCase {
  Single value;
  const char* file;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.value) << " as \"" << c.file << '"';
}

class FormatNumberTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTest, FileAndDisplayForms) {
  const FormatCase& c = GetParam();
  const std::string file = c.file;
  EXPECT_EQ(file_form(c.value), file);
  const std::string text = file[0] == '-' ? file : " " + file;
  EXPECT_EQ(format_number(c.value), text);
  EXPECT_EQ(display_form(c.value), text + " ");
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatNumberTest,
    // clang-format off
    ::testing::Values(
        FormatCase{0.0f, "0"}, FormatCase{-0.0f, "0"}, FormatCase{1.0f, "1"},
        FormatCase{-1.0f, "-1"}, FormatCase{0.5f, ".5"}, FormatCase{-0.5f, "-.5"},
        FormatCase{12.5f, "12.5"}, FormatCase{25.3f, "25.3"},
        FormatCase{1.0f / 3.0f, ".3333333"}, FormatCase{2.0f / 3.0f, ".6666667"},
        FormatCase{-123.45f, "-123.45"}, FormatCase{1000000.0f, "1000000"},
        FormatCase{1234567.0f, "1234567"}, FormatCase{1234567.5f, "1234568"},
        FormatCase{9999999.0f, "9999999"}, FormatCase{10000000.0f, "1E+07"},
        FormatCase{12345678.0f, "1.234568E+07"}, FormatCase{1e20f, "1E+20"},
        FormatCase{0.1234567f, ".1234567"}, FormatCase{0.012f, ".012"},
        FormatCase{0.0123f, ".0123"}, FormatCase{0.01234567f, "1.234567E-02"},
        FormatCase{0.0000001f, ".0000001"}, FormatCase{0.00000012f, "1.2E-07"},
        FormatCase{0.00000001f, "1E-08"}, FormatCase{FLT_MAX, "3.402823E+38"},
        FormatCase{-FLT_MAX, "-3.402823E+38"},
        FormatCase{std::numeric_limits<Single>::denorm_min(), "1.401298E-45"},
        FormatCase{FLT_MIN, "1.175494E-38"},
        // Just below 0.01: the digits 99999998 carry across all seven places.
        FormatCase{0.01f, ".01"},
        // 9999999.5 is not a Single; the nearest one is 10000000.
        FormatCase{9999999.5f, "1E+07"},
        // 8th digit 4 cuts, 5 rounds up (16777215 and 16777216 exact).
        FormatCase{16777215.0f, "1.677722E+07"}, FormatCase{1234564.0f, "1234564"},
        FormatCase{12345644.0f, "1.234564E+07"},
        FormatCase{12345645.0f, "1.234565E+07"}, FormatCase{12345655.0f, "1.234566E+07"},
        // Fixed up to E = 6, exponent form from E = 7.
        FormatCase{999999.9f, "999999.9"}, FormatCase{100000000.0f, "1E+08"},
        // Seven digits after the point are fixed, eight are not.
        FormatCase{0.0000012f, ".0000012"}, FormatCase{0.001234567f, "1.234567E-03"},
        FormatCase{0.0012345f, ".0012345"}));

struct IntegerCase {
  // clang-format on
  std::int64_t value;
  const char* text;
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << c.value << " as \"" << c.text << '"';
}

class FormatIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(FormatIntegerTest, SignPositionAndAllDigits) {
  EXPECT_EQ(format_integer(GetParam().value), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Values, FormatIntegerTest,
    ::testing::Values(IntegerCase{0, " 0"}, IntegerCase{-32768, "-32768"},
                      IntegerCase{2147483647, " 2147483647"},
                      IntegerCase{123456789012345, " 123456789012345"},
                      IntegerCase{INT64_MIN, "-9223372036854775808"}));

struct ParseCase {
  // clang-format on
  const char* text;
  Single value;
  std::size_t next;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" as " << ::testing::PrintToString(c.value) << ", next " << c.next;
}

class ParseNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTest, ValueAndNext) {
  const ParseCase& c = GetParam();
  const ParsedNumber p = parse_number(c.text);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(p.value), std::bit_cast<std::uint32_t>(c.value))
      << "got " << p.value;
  EXPECT_EQ(p.next, c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberTest,
    // clang-format off
    ::testing::Values(
        ParseCase{"12.5", 12.5f, 4}, ParseCase{" -3", -3.0f, 3}, ParseCase{".5", 0.5f, 2},
        ParseCase{"5.", 5.0f, 2}, ParseCase{"1 2", 12.0f, 3},
        ParseCase{"- 1 . 5 E + 2", -150.0f, 13}, ParseCase{"1E7", 1e7f, 3},
        ParseCase{"1e7", 1e7f, 3}, ParseCase{"1D7", 1e7f, 3}, ParseCase{"1d7", 1e7f, 3},
        ParseCase{"12abc", 12.0f, 2}, ParseCase{"", 0.0f, 0}, ParseCase{"-", 0.0f, 1},
        ParseCase{".", 0.0f, 1}, ParseCase{"-0", 0.0f, 2}, ParseCase{"-.", 0.0f, 2},
        // Blanks: tab and LF skipped before; CR only ignored inside a decimal.
        ParseCase{"\t\n 7 \t\n", 7.0f, 7}, ParseCase{"1\r2", 12.0f, 3},
        ParseCase{"4%\r", 4.0f, 2}, ParseCase{"4 x", 4.0f, 2},
        // A second point ends the number; so do a sign after digits and a second E.
        ParseCase{"1.2.3", 1.2f, 3}, ParseCase{"1-2", 1.0f, 1}, ParseCase{"+-1", 0.0f, 1},
        ParseCase{"1E5E3", 1e5f, 3}, ParseCase{"2E", 2.0f, 2}, ParseCase{"2E-", 2.0f, 3},
        ParseCase{"2E+-3", 2.0f, 3}, ParseCase{"E5", 0.0f, 2},
        // Radix forms.
        ParseCase{"&H10", 16.0f, 4}, ParseCase{"&h10", 16.0f, 4}, ParseCase{"&HFFFF", -1.0f, 6},
        ParseCase{"&H8000", -32768.0f, 6}, ParseCase{"&H7FFF", 32767.0f, 6},
        ParseCase{"&H10000", 65536.0f, 7}, ParseCase{"&HFFFFFFFF", -1.0f, 10},
        ParseCase{"&H80000000", -2147483648.0f, 10}, ParseCase{"&Hff", -1.0f + 256.0f, 4},
        ParseCase{"&O17", 15.0f, 4}, ParseCase{"&o17", 15.0f, 4}, ParseCase{"&17", 15.0f, 3},
        ParseCase{"&H-10", -16.0f, 5}, ParseCase{"&-7", -7.0f, 3}, ParseCase{"&", 0.0f, 1},
        ParseCase{"&H", 0.0f, 2}, ParseCase{"&O", 0.0f, 2}, ParseCase{"&18", 1.0f, 2},
        ParseCase{"&H1G", 1.0f, 3}, ParseCase{"&H 1", 0.0f, 3}, ParseCase{"&H10%", 16.0f, 5},
        ParseCase{"&HFFFF&", -1.0f, 7}, ParseCase{"&H1000001", 16777216.0f, 9},
        // Suffixes; the blank before a decimal's suffix is ignored.
        ParseCase{"5%", 5.0f, 2}, ParseCase{"5 %", 5.0f, 3}, ParseCase{"-32768%", -32768.0f, 7},
        ParseCase{"32767%", 32767.0f, 6}, ParseCase{"2147483647&", 2147483647.0f, 11},
        ParseCase{"-2147483648&", -2147483648.0f, 12}, ParseCase{"1.5!", 1.5f, 4},
        ParseCase{"7#", 7.0f, 2}, ParseCase{"7 ! x", 7.0f, 4}, ParseCase{"7$", 7.0f, 1},
        // Ranges: the largest Single, and values below the smallest.
        ParseCase{"3.4028235E38", FLT_MAX, 12}, ParseCase{"-3.4028235E38", -FLT_MAX, 13},
        ParseCase{"3.402823567797336E38", FLT_MAX, 20}, ParseCase{"1E-50", 0.0f, 5},
        ParseCase{"-1E-50", 0.0f, 6}, ParseCase{"1E-99999", 0.0f, 8},
        ParseCase{"0E99999", 0.0f, 7}, ParseCase{"1.401298E-45", 1.401298e-45f, 12},
        ParseCase{"7E-46", 0.0f, 5}, ParseCase{"7.1E-46", 1.401298e-45f, 7},
        ParseCase{"1E-400", 0.0f, 6},
        // Rounding to a Single, a tie going to the even neighbour.
        ParseCase{"123456789", 123456792.0f, 9}, ParseCase{"16777217", 16777216.0f, 8},
        ParseCase{"16777219", 16777220.0f, 8}, ParseCase{"9999999.5", 1e7f, 9},
        ParseCase{".01", 0.01f, 3},
        // The nearest double is a tie between two Singles; the decimal lies
        // below it, so the lower one is nearest.
        ParseCase{"7.038531E-26", std::bit_cast<Single>(0x15ae43fdu), 12},
        ParseCase{"-7.038531E-26", std::bit_cast<Single>(0x95ae43fdu), 13}, ParseCase{"0000000000000000000000025.3", 25.3f, 27},
        // A second decimal point ends a number. Right after a digit it is
        // left for the caller (1.2.3 above); right after the first point
        // (blanks between are ignored) it is taken as part of the number,
        // and nothing after it belongs to the number.
        ParseCase{"1..", 1.0f, 3}, ParseCase{"..5", 0.0f, 2}, ParseCase{". .", 0.0f, 3},
        ParseCase{"-3. . x", -3.0f, 6}, ParseCase{"1..E5", 1.0f, 3}, ParseCase{"1..!", 1.0f, 4},
        // Blanks before the suffix are passed over after a second point
        // too, as after a digit.
        ParseCase{"1.. !", 1.0f, 5}, ParseCase{".. !", 0.0f, 4}, ParseCase{". . !", 0.0f, 5},
        ParseCase{"-.. !", 0.0f, 5}, ParseCase{"1.. #", 1.0f, 5}, ParseCase{"1..  !", 1.0f, 6}));

// Expects parse_number(text) to refuse the text with `code`, and a value
// clang-format on
// of 0.
void expect_error(const std::string& text, ErrorCode code) {
  const ParsedNumber parsed = parse_number(text);
  ASSERT_TRUE(parsed.refusal) << "no refusal for \"" << text << "\"";
  EXPECT_EQ(*parsed.refusal, code) << "for \"" << text << "\"";
  EXPECT_EQ(parsed.value, 0.0f) << "for \"" << text << "\"";
}

TEST(ParseNumberErrors, Overflow) {
  for (const char* text :
       {"3.4028236E38", "1E39", "-1E39", "1E99999", "340282356779733661637539395458142568448",
        "3.4028235677973366E38", "1.8E308", "1E400", "1E32767!"}) {
    expect_error(text, ErrorCode::Overflow);
  }
}

TEST(ParseNumberErrors, TypeMismatchComesBeforeTheRange) {
  for (const char* text :
       {"1.5%", "32768%", "-32769%", "1E2%", "5.%", "2147483648&", "-2147483649&", "1.5&", "1E0&",
        "&H10000%", "&H-8001%", "1E99999%", "1E40&", "99999999999999999999%"}) {
    expect_error(text, ErrorCode::TypeMismatch);
  }
}

TEST(ParseNumberErrors, PercentSuffixAfterASecondPointIsATypeMismatch) {
  expect_error("1.. %", ErrorCode::TypeMismatch);
}

TEST(ParseNumber, ExactHoldsTheValueBeforeItsRoundingToSingle) {
  EXPECT_EQ(parse_number("2.5").exact, 2.5);
  EXPECT_EQ(parse_number("40000").exact, 40000.0);
  EXPECT_EQ(parse_number("123456789").exact, 123456789.0);
  EXPECT_EQ(parse_number("&HFFFF").exact, -1.0);
  EXPECT_EQ(parse_number("&H1000001").exact, 16777217.0);
  EXPECT_EQ(parse_number("0.1").exact, 0.1);
  EXPECT_FALSE(std::signbit(parse_number("-0").exact));
  EXPECT_FALSE(std::signbit(parse_number("-").exact));
}

TEST(ParseNumber, DecimalRoundsToNearestDoubleTiesToEven) {
  // 2^53 + 1 and 2^53 + 3 lie halfway between two doubles.
  EXPECT_EQ(parse_number("9007199254740993").exact, 9007199254740992.0);
  EXPECT_EQ(parse_number("9007199254740995").exact, 9007199254740996.0);
  // Only 18 significant digits count: the 1 in the 24th place is dropped, so
  // this is the tie 2^53 + 1 again, not a value just above it.
  EXPECT_EQ(parse_number("9007199254740993.0000001").exact, 9007199254740992.0);
}

TEST(ParseNumber, DigitsAfterTheEighteenthCountAsZeros) {
  const ParsedNumber p = parse_number("123456789012345678901234567890");
  EXPECT_EQ(p.exact, 123456789012345678e12);
  EXPECT_EQ(p.value, static_cast<Single>(123456789012345678e12));
  EXPECT_EQ(file_form(p.value), "1.234568E+29");
  EXPECT_EQ(parse_number("1.23456789012345678999").exact, 1.23456789012345678);
}

TEST(ParseNumber, StartsAtStartAndExaminesAtMost255Bytes) {
  const ParsedNumber mid = parse_number("ab 12 cd", 2);
  EXPECT_EQ(mid.value, 12.0f);
  EXPECT_EQ(mid.next, 6u);
  EXPECT_EQ(parse_number("12", 7).next, 2u);

  // The 256th byte is not looked at: "12" is cut to "1".
  const std::string text = std::string(254, ' ') + "12";
  const ParsedNumber cut = parse_number(text);
  EXPECT_EQ(cut.value, 1.0f);
  EXPECT_EQ(cut.next, 255u);
  const ParsedNumber offset = parse_number("xx" + text, 2);
  EXPECT_EQ(offset.value, 1.0f);
  EXPECT_EQ(offset.next, 257u);
}

// Seven digits are one more than a Single always holds: the Single nearest
// to these two texts lies below the power of ten and prints with nines. They
// are the only texts of all Singles for which printing the value read back
// changes the text.
TEST(NumberTextRoundTrip, PowersOfTenWithoutANearbySingle) {
  EXPECT_EQ(format_number(parse_number("1E+28").value), " 9.999999E+27");
  EXPECT_EQ(format_number(parse_number("1E-38").value), " 9.999999E-39");
  EXPECT_EQ(format_number(std::bit_cast<Single>(0x6e013f3bu)), " 1E+28");
}

// Every finite Single printed and read back gives the Single nearest to the
// seven printed digits, and printing that gives the same text again.
TEST(NumberTextRoundTrip, RandomSingles) {
  std::mt19937 random(20240611u);
  int checked = 0;
  while (checked < 200000) {
    const Single x = std::bit_cast<Single>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(x)) continue;
    ++checked;
    const std::string text = format_number(x);
    ASSERT_LE(text.size(), 13u) << text;
    const Single nearest = std::strtof(text.c_str(), nullptr);
    const ParsedNumber back = parse_number(text);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back.value), std::bit_cast<std::uint32_t>(nearest))
        << "text \"" << text << "\"";
    ASSERT_EQ(back.next, text.size());
    if (text == " 1E+28" || text == " 1E-38") continue;
    ASSERT_EQ(format_number(back.value), text);
  }
}

}  // namespace
}  // namespace velotrak

namespace velotrak {
namespace {

// The quick route of format_number (the shortest digits, where no other
// 7-digit decimal lies as close) against the exact route alone, over a
// stride through every finite Single of either sign and the values next to
// powers of ten, where the routes part most easily. (Every positive finite
// Single was compared once when the quick route came in: no difference.)
TEST(FormatNumberRoutes, QuickRouteGivesTheExactText) {
  const auto same = [](float value) {
    char quick[kNumberTextMax];
    char exact[kNumberTextMax];
    const std::string a(quick, format_number_into(value, quick));
    const std::string b(exact, format_number_exactly_into(value, exact));
    EXPECT_EQ(a, b) << "bits " << std::hex << std::bit_cast<std::uint32_t>(value);
    return a == b;
  };
  for (std::uint64_t bits = 0; bits < 0xFF800000u; bits += 1021) {
    if (bits >= 0x7F800000u && bits < 0x80000000u) continue;  // infinity and NaN
    if (!same(std::bit_cast<float>(static_cast<std::uint32_t>(bits)))) return;
  }
  for (int e = -45; e <= 38; ++e) {
    const float near = static_cast<float>(std::pow(10.0, e));
    float below = near;
    float above = near;
    for (int step = 0; step < 50; ++step) {
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, FLT_MAX);
      if (!same(below) || !same(above) || !same(-below)) return;
    }
  }
  // The two Singles that the shortest digits alone would print as 1E+28
  // and 1E-38, one 7-digit unit off.
  same(std::bit_cast<float>(0x6e013f39u));
  same(std::bit_cast<float>(0x006ce3eeu));
}

}  // namespace
}  // namespace velotrak
