/*
 * Checks the byte-string helpers for case, trimming, cutting, repeating and single characters,
 * then the argument values they refuse. Texts are treated as bytes, so zero bytes and codes above
 * 127 count like others.
 */
#include "console/text_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "failure.h"

namespace velotrak {
namespace {

using namespace std::string_literals;

TEST(TextOps, ToUpperChangesOnlyAsciiLetters) {
  EXPECT_EQ(to_upper("end"), "END");
  // The signs @, [, ` and { sit just outside the two letter ranges, so a bound that is off by one
  // would change them.
  EXPECT_EQ(to_upper("aZz09 `{@[\t"), "AZZ09 `{@[\t");
  // Bytes above 127 (code page 437 letters such as 0x84, a-umlaut) stay.
  EXPECT_EQ(to_upper("\x84\xa4q\0m"s), "\x84\xa4Q\0M"s);
  EXPECT_EQ(to_upper(""), "");
}

TEST(TextOps, TrimRemovesOnlyBlanksOnItsSide) {
  // A tab is not a blank here, so trimming stops at it.
  const struct {
    const char* text;
    const char* left;
    const char* right;
  } cases[] = {
      {"  ab  ", "ab  ", "  ab"},
      {"\tab\t", "\tab\t", "\tab\t"},
      {" \t a \t ", "\t a \t ", " \t a \t"},
      {"    ", "", ""},
      {"", "", ""},
      {"a b", "a b", "a b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_left(c.text), c.left) << '"' << c.text << '"';
    EXPECT_EQ(trim_right(c.text), c.right) << '"' << c.text << '"';
  }
}

TEST(TextOps, LeftPart) {
  const std::string hundred(100, 'c');
  EXPECT_EQ(left_part(hundred, 69), std::string(69, 'c'));
  EXPECT_EQ(left_part("abc", 69), "abc");
  EXPECT_EQ(left_part("abc", 3), "abc");
  EXPECT_EQ(left_part("abc", 2), "ab");
  EXPECT_EQ(left_part("abc", 0), "");
  // The s suffix keeps the zero byte, where a plain literal would end after a.
  EXPECT_EQ(left_part("a\0b"s, 3), "a\0b"s);
}

TEST(TextOps, RepeatCharUsesTheFirstByte) {
  EXPECT_EQ(repeat_char(80, "-"), std::string(80, '-'));
  EXPECT_EQ(repeat_char(69, "\xb2"), std::string(69, '\xb2'));
  EXPECT_EQ(repeat_char(3, "xyz"), "xxx");
  EXPECT_EQ(repeat_char(0, "x"), "");
}

TEST(TextOps, CharOfEveryCode) {
  for (int code = 0; code <= 255; ++code) {
    const std::string text = char_of(code);
    // Fatal, because the next line reads text[0].
    ASSERT_EQ(text.size(), 1u);
    // A plain char may be signed, and codes from 128 up would then compare as negative.
    EXPECT_EQ(static_cast<unsigned char>(text[0]), code);
  }
}

TEST(TextOps, OutOfRangeArgumentsAreIllegalFunctionCalls) {
  const std::function<void()> calls[] = {
      [] { repeat_char(5, ""); },  [] { repeat_char(0, ""); },  // the empty text is refused whatever the count
      [] { repeat_char(-1, ""); }, [] { repeat_char(-1, "x"); }, [] { char_of(-1); },
      [] { char_of(256); },        [] { left_part("abc", -1); },
  };
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    // The index identifies the failing call, since the lambdas have no names.
    EXPECT_EQ(failure_of(calls[i]), ErrorCode::IllegalFunctionCall) << "call " << i;
  }
}

}  // namespace
}  // namespace velotrak
