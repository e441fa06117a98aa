/*
 * Runs tables of input lines through the conversions of one line item to text, to a Single and to
 * a 16-bit integer, and checks the value and refusal that come back. The INSTANTIATE lists supply
 * the rows, and the TEST_P bodies convert a row's line and compare. A refused text must come back
 * empty, while a refused number's value goes unchecked. A last test checks by itself the
 * half-to-even rounding that the integer table's ties follow.
 */
#include "console/line_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velotrak {
namespace {

struct TextCase {
  const char* name;
  std::string line;
  std::string value;
  Refusal refusal;
};

// Googletest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextItems : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextItems, Convert) {
  const TextCase& c = GetParam();
  const TextItem item = text_item(c.line);
  EXPECT_EQ(item.refusal, c.refusal);
  // Compared on refusals too, so a refused line such as a,b must not hand back the part before the
  // comma.
  EXPECT_EQ(item.value, c.value);
}

// Quotes protect blanks and commas. A quote mark opens a quoted item when it comes first after the
// blanks, so ab"cd keeps its mark as text. The control byte literal is split in two because \x01b
// would be read as the single byte 0x1B. The lambda's results become test names, so row names must
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, TextItems,
    // clang-format off
    ::testing::ValuesIn(std::vector<TextCase>{
        {"plain", "Hello world", "Hello world", Refusal::None},
        {"blanks_around_removed", "  word  ", "word", Refusal::None},
        {"blanks_inside_quotes_kept", "\"  word  \"", "  word  ", Refusal::None},
        {"blanks_after_closing_quote", "  \"word\"  ", "word", Refusal::None},
        {"unclosed_quote_to_end", "\"word", "word", Refusal::None},
        {"unclosed_quote_keeps_trailing_blanks", "\"word  ", "word  ", Refusal::None},
        {"comma_refused", "a,b", "", Refusal::Leftover},
        {"trailing_comma_refused", "abc,", "", Refusal::Leftover},
        {"comma_in_quotes", "\"a,b\"", "a,b", Refusal::None},
        {"bytes_after_closing_quote", "\"a\"b", "", Refusal::Leftover},
        {"quote_inside_unquoted_text", "ab\"cd", "ab\"cd", Refusal::None},
        {"empty_quotes", "\"\"", "", Refusal::None},
        {"empty_line", "", "", Refusal::None},
        {"only_blanks", " \t ", "", Refusal::None},
        {"tab_before_item_skipped", "\tword", "word", Refusal::None},
        {"control_bytes_kept", "a\x01" "b", "a\x01" "b", Refusal::None},
    }),
    // clang-format on
    [](const auto& case_info) { return std::string(case_info.param.name); });

struct NumberCase {
  const char* name;
  std::string line;
  Single value;
  Refusal refusal;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberItems : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberItems, Convert) {
  const NumberCase& c = GetParam();
  const NumberItem item = number_item(c.line);
  EXPECT_EQ(item.refusal, c.refusal);
  if (c.refusal == Refusal::None) {
    // Exact comparison works because the accepted rows use values a float holds exactly, such as
    // 12.5.
    EXPECT_EQ(item.value, c.value);
  }
}

// Blanks between digits drop out, so 1 2 reads as 12, while a comma or letter that is left over
// refuses the line. 1E39 lies above the largest Single, about 3.4E38, and is refused instead of
// becoming infinity.
INSTANTIATE_TEST_SUITE_P(Table, NumberItems,
                         // clang-format off
    ::testing::ValuesIn(std::vector<NumberCase>{
        {"decimal", "12.5", 12.5f, Refusal::None},
        {"blanks_around", "  -3  ", -3.0f, Refusal::None},
        {"groups_joined", "1 2", 12.0f, Refusal::None},
        {"empty_is_zero", "", 0.0f, Refusal::None},
        {"blanks_are_zero", "   ", 0.0f, Refusal::None},
        {"hex", "&H10", 16.0f, Refusal::None},
        {"letters", "abc", 0.0f, Refusal::Leftover},
        {"digits_then_letters", "12abc", 0.0f, Refusal::Leftover},
        {"two_numbers", "1,2", 0.0f, Refusal::Leftover},
        {"too_large", "1E39", 0.0f, Refusal::Overflow},
        {"bad_suffix", "1.5%", 0.0f, Refusal::TypeMismatch},
    }),
                         // clang-format on
                         [](const auto& case_info) { return std::string(case_info.param.name); });

struct IntegerCase {
  const char* name;
  std::string line;
  std::int16_t value;
  Refusal refusal;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

class IntegerItems : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerItems, Convert) {
  const IntegerCase& c = GetParam();
  const IntegerItem item = integer_item(c.line);
  EXPECT_EQ(item.refusal, c.refusal);
  if (c.refusal == Refusal::None) {
    EXPECT_EQ(item.value, c.value);
  }
}

// The range applies to the rounded value: -32768.5 becomes -32768 and fits, while 32767.5 becomes
// 32768 and overflows. &HFFFF is taken as a 16-bit pattern and gives -1, though decimal 40000 is
// refused.
INSTANTIATE_TEST_SUITE_P(Table, IntegerItems,
                         // clang-format off
    ::testing::ValuesIn(std::vector<IntegerCase>{
        {"half_to_even_down", "2.5", 2, Refusal::None},
        {"half_to_even_up", "3.5", 4, Refusal::None},
        {"negative_half", "-2.5", -2, Refusal::None},
        {"negative_half_odd", "-3.5", -4, Refusal::None},
        {"below_half", "2.4999", 2, Refusal::None},
        {"above_half", "2.5001", 3, Refusal::None},
        {"largest", "32767", 32767, Refusal::None},
        {"smallest", "-32768", -32768, Refusal::None},
        {"smallest_half_rounds_to_even_inside", "-32768.5", -32768, Refusal::None},
        {"largest_half_rounds_outside", "32767.5", 0, Refusal::Overflow},
        {"too_large", "40000", 0, Refusal::Overflow},
        {"too_small", "-32769", 0, Refusal::Overflow},
        // The value before its rounding to a Single decides: as a Single
        // 2.5000001 is 2.5, which would round to 2.
        {"value_before_single_rounding", "2.5000001", 3, Refusal::None},
        {"percent_suffix", "7%", 7, Refusal::None},
        {"percent_on_fraction", "7.5%", 0, Refusal::TypeMismatch},
        {"hex_ffff", "&HFFFF", -1, Refusal::None},
        {"empty_is_zero", "", 0, Refusal::None},
        {"letters", "seven", 0, Refusal::Leftover},
        {"far_too_large", "1E39", 0, Refusal::Overflow},
    }),
                         // clang-format on
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Ties go to the even neighbour whatever the rounding mode, and whole
// values beyond the fraction bits stay as they are.
TEST(RoundHalfEven, Ties) {
  EXPECT_EQ(round_half_even(0.5), 0.0);
  EXPECT_EQ(round_half_even(1.5), 2.0);
  EXPECT_EQ(round_half_even(-0.5), 0.0);
  EXPECT_EQ(round_half_even(-1.5), -2.0);
  // This is 2^52 + 1, where doubles are 1 apart. Adding 0.5 to it would make a tie that could move
  // the odd value to an even neighbour.
  EXPECT_EQ(round_half_even(4503599627370497.0), 4503599627370497.0);
}

}  // namespace
}  // namespace velotrak
