#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velotrak {
namespace {

struct SequenceRow {
  std::string_view bytes;
  Utf8Sequence::Kind kind;
  std::size_t length;
  char32_t code_point;
};

// The edges of each length, the forms that must be refused, and where a
// refused sequence lets the next byte start afresh.
TEST(ReadUtf8, TellsWholeCutAndInvalidSequencesApart) {
  using Kind = Utf8Sequence::Kind;
  // clang-format off
  const SequenceRow rows[] = {
      {"A", Kind::complete, 1, U'A'},
      {"\xC2\x80", Kind::complete, 2, 0x80},
      {"\xDF\xBF", Kind::complete, 2, 0x7FF},
      {"\xE0\xA0\x80", Kind::complete, 3, 0x800},
      {"\xEF\xBF\xBD", Kind::complete, 3, 0xFFFD},
      {"\xF0\x90\x80\x80", Kind::complete, 4, 0x10000},
      {"\xF4\x8F\xBF\xBF", Kind::complete, 4, 0x10FFFF},
      {"\xC3", Kind::cut, 1, 0},
      {"\xE2\x82", Kind::cut, 2, 0},
      {"\x80", Kind::invalid, 1, 0},           // a continuation byte alone
      {"\xC0\xAF", Kind::invalid, 1, 0},       // overlong lead
      {"\xE0\x80\x80", Kind::invalid, 1, 0},   // overlong three bytes
      {"\xED\xA0\x80", Kind::invalid, 1, 0},   // a surrogate
      {"\xF4\x90\x80\x80", Kind::invalid, 1, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", Kind::invalid, 1, 0},
      {"\xE2\x82Z", Kind::invalid, 2, 0},      // Z starts afresh
  };
  // clang-format on
  for (const SequenceRow& row : rows) {
    const Utf8Sequence sequence = read_utf8(row.bytes);
    EXPECT_EQ(sequence.kind, row.kind) << testing::PrintToString(std::string(row.bytes));
    EXPECT_EQ(sequence.length, row.length) << testing::PrintToString(std::string(row.bytes));
    if (row.kind == Kind::complete) {
      EXPECT_EQ(sequence.code_point, row.code_point);
    }
  }
}

// Every scalar value survives encoding and decoding.
TEST(Utf8, EveryScalarValueReadsBackAsItWasWritten) {
  std::string text;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    text.clear();
    append_utf8(text, c);
    std::size_t pos = 0;
    const auto decoded = decode_utf8(text, pos);
    ASSERT_TRUE(decoded) << static_cast<unsigned>(c);
    ASSERT_EQ(*decoded, c);
    ASSERT_EQ(pos, text.size());
  }
}

}  // namespace
}  // namespace velotrak
