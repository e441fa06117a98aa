#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "data/number_text.h"
#include "base/fatal_error.h"

namespace velotrak {
namespace {

// A second decimal point ends a number. Right after a digit it is left for
// the caller; right after the first point (blanks between are ignored) it is
// taken as part of the number, and nothing after it belongs to the number.
struct SecondPointCase {
  const char* text;
  Single value;
  std::size_t next;
};

class SecondPointTest : public ::testing::TestWithParam<SecondPointCase> {};

TEST_P(SecondPointTest, ValueAndNext) {
  const SecondPointCase& c = GetParam();
  const ParsedNumber p = parse_number(c.text);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(p.value), std::bit_cast<std::uint32_t>(c.value))
      << "got " << p.value;
  EXPECT_EQ(p.next, c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SecondPointTest,
    ::testing::Values(SecondPointCase{"1.2.3", 1.2f, 3},  // after a digit: not taken
                      SecondPointCase{"1..", 1.0f, 3}, SecondPointCase{"..5", 0.0f, 2},
                      SecondPointCase{". .", 0.0f, 3}, SecondPointCase{"-3. . x", -3.0f, 6},
                      SecondPointCase{"1..E5", 1.0f, 3}, SecondPointCase{"1..!", 1.0f, 4},
                      // Blanks before the suffix are passed over after a
                      // second point too, as after a digit.
                      SecondPointCase{"1.. !", 1.0f, 5}, SecondPointCase{".. !", 0.0f, 4},
                      SecondPointCase{". . !", 0.0f, 5}, SecondPointCase{"-.. !", 0.0f, 5},
                      SecondPointCase{"1.. #", 1.0f, 5}, SecondPointCase{"1..  !", 1.0f, 6}));

TEST(SecondPoint, PercentSuffixAfterItIsATypeMismatch) {
  EXPECT_EQ(parse_number("1.. %").refusal, ErrorCode::TypeMismatch);
}

}  // namespace
}  // namespace velotrak
