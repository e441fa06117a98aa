#include "tools/logbook/edit_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velotrak {
namespace {

using namespace std::string_literals;

std::string copy_of(const std::string& file) {
  EditCopyEncoder encoder;
  std::string out;
  encoder.add(file, out);
  encoder.finish(out);
  return out;
}

// The same bytes handed over one at a time: the state across blocks.
std::string copy_byte_by_byte(const std::string& file) {
  EditCopyEncoder encoder;
  std::string out;
  for (const char c : file) encoder.add(std::string_view(&c, 1), out);
  encoder.finish(out);
  return out;
}

TEST(EditCopy, LinesEndInLfAndTheBytesAbove127AreTheirCharacters) {
  const struct {
    std::string file;
    std::string copy;
    // clang-format off
  } cases[] = {
      {"\"6-12-91\",25.5,1,2,3,4,\"Caf\x82\"\r\n", "\"6-12-91\",25.5,1,2,3,4,\"Caf\u00e9\"\n"},
      {"a\r\nb\nc\rd\r\n", "a\nb\nc\nd\n"},
      // A last line without a line end gets one; an empty line stays.
      {"a\r\n\r\nb", "a\n\nb\n"},
      // CR CR LF: a lone CR, then CR LF.
      {"a\r\r\nb\r\n", "a\n\nb\n"},
      // An end-of-data mark is left out, ending a line it stands in, so
      // that the lines after it are in the copy too; 0x00 bytes are passed
      // over, also inside CR LF.
      {"a\r\n\x1a" "b\r\n", "a\nb\n"},
      {"a\x1a" "b\x1a", "a\nb\n"},
      {"a\x00" "b\r\x00\n\x00\x00"s, "ab\n"},
      {"\x1a", ""},
      {"", ""},
      // Control bytes and DEL as they are; box drawing and the rest as glyphs.
      {"\x01\t\x7f\xb2\xdb\xe1\xff\r\n", "\x01\t\x7f\u2593\u2588\u00df\u00a0\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(copy_of(c.file), c.copy) << c.file;
    EXPECT_EQ(copy_byte_by_byte(c.file), c.copy) << c.file;
  }
}

TEST(EditCopy, TheEncoderSaysWhetherDataFollowedAnEndMark) {
  const struct {
    std::string file;
    bool mark, data_after;
  } cases[] = {
      {"a\r\n", false, false},
      {"a\r\n\x1a", true, false},
      {"a\r\n\x1a\r\n \t\0\x1a"s, true, false},
      {"a\r\n\x1a"
       "b",
       true, true},
      {"a\x1a\r\n\x82", true, true},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, c.file.size()}) {
      EditCopyEncoder encoder;
      std::string out;
      for (std::size_t at = 0; at < c.file.size(); at += piece) {
        encoder.add(std::string_view(c.file).substr(at, piece), out);
      }
      EXPECT_EQ(encoder.saw_mark(), c.mark) << c.file;
      EXPECT_EQ(encoder.data_after_mark(), c.data_after) << c.file;
    }
  }
}

// Every byte a line can hold comes back from the copy as it was.
TEST(EditCopy, EveryByteOfALineComesBackFromTheCopy) {
  std::string line;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\n' && byte != 0x1a) line += static_cast<char>(byte);
  }
  const std::string copy = copy_of(line + "\r\n");
  ASSERT_EQ(copy.back(), '\n');
  std::string bytes, error;
  ASSERT_TRUE(data_line_of_copy(copy.substr(0, copy.size() - 1), bytes, error)) << error;
  EXPECT_EQ(bytes, line);
  // The glyphs of the control bytes, typed in the copy, are those bytes.
  ASSERT_TRUE(data_line_of_copy("\u263a\u2302\u00a0 \u00e9", bytes, error)) << error;
  EXPECT_EQ(bytes, "\x01\x7f\xff \x82");
}

// What editors and keyboards write for the same text: a byte order mark
// first, accents as combining marks after their letter.
TEST(EditCopy, AByteOrderMarkIsDroppedAndAccentsComposed) {
  std::string bytes, error;
  ASSERT_TRUE(data_line_of_copy("\uFEFF\"Caf\u00e9\"", bytes, error)) << error;
  EXPECT_EQ(bytes, "\"Caf\x82\"");
  ASSERT_TRUE(data_line_of_copy("Cafe\u0301 Nin\u0303o A\u0308", bytes, error)) << error;
  EXPECT_EQ(bytes, "Caf\x82 Ni\xa4o \x8e");
  // An accent that no letter of code page 437 carries stays an error.
  EXPECT_FALSE(data_line_of_copy("x\u0301", bytes, error));
  EXPECT_EQ(error, "'\u0301' (U+0301) is a character that code page 437 lacks");
}

TEST(EditCopy, WhatNoDataLineCanHoldIsAnError) {
  const struct {
    std::string copy_line;
    std::string error;
    // clang-format off
  } cases[] = {
      {"\"6-12-91\",1,2,3,4,5,\"\u20ac 5\"",
       "'\u20ac' (U+20AC) is a character that code page 437 lacks"},
      {"\U0001F6B2", "'\U0001F6B2' (U+1F6B2) is a character that code page 437 lacks"},
      // Latin-1 é saved by an editor that does not write UTF-8.
      {"caf\xe9", "the byte 0xE9 is not UTF-8 (the copy must be saved as UTF-8)"},
      {"\xc3", "the byte 0xC3 is not UTF-8 (the copy must be saved as UTF-8)"},
      {"\xed\xa0\x80", "the byte 0xED is not UTF-8 (the copy must be saved as UTF-8)"},
      {"a\x1a" "b", "the control byte 0x1A, which ends the data of the file"},
      {"a\u2192b", "'\u2192' stands for the byte 0x1A, which ends the data of the file"},
      {"a\x00" "b"s, "a NUL byte (0x00), which the reader passes over"},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::string bytes, error;
    EXPECT_FALSE(data_line_of_copy(c.copy_line, bytes, error)) << c.copy_line;
    EXPECT_EQ(error, c.error);
  }
}

struct Line {
  std::uint64_t number;
  std::string text;
  bool too_long;
  bool operator==(const Line&) const = default;
};

std::vector<Line> split(const std::string& text, std::size_t block, std::size_t max_line = 100) {
  std::vector<Line> lines;
  LineSplitter splitter(max_line, [&](std::uint64_t number, std::string_view line, bool too_long) {
    lines.push_back({number, std::string(line), too_long});
  });
  for (std::size_t i = 0; i < text.size(); i += block) splitter.add(text.substr(i, block));
  splitter.finish();
  return lines;
}

TEST(LineSplitter, EndsLinesAtLfCrLfAndALoneCrWhereverTheBlocksEnd) {
  const std::string text = "one\r\ntwo\nthree\rfour\r\r\n\nlast";
  const std::vector<Line> expected = {{1, "one", false},  {2, "two", false}, {3, "three", false},
                                      {4, "four", false}, {5, "", false},    {6, "", false},
                                      {7, "last", false}};
  for (std::size_t block = 1; block <= text.size(); ++block) {
    EXPECT_EQ(split(text, block), expected) << "blocks of " << block;
  }
  EXPECT_EQ(split("a\n", 1), (std::vector<Line>{{1, "a", false}}));
  EXPECT_TRUE(split("", 1).empty());
}

TEST(LineSplitter, ALineTooLongIsCutAndMarked) {
  for (const std::size_t block : {1u, 3u, 64u}) {
    EXPECT_EQ(split("12345678\nabc\n", block, 5),
              (std::vector<Line>{{1, "12345", true}, {2, "abc", false}}))
        << block;
  }
  EXPECT_EQ(split("12345\n", 2, 5), (std::vector<Line>{{1, "12345", false}}));
}

}  // namespace
}  // namespace velotrak
