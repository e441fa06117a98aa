#include "tools/recordings/comment_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velotrak {
namespace {

struct Row {
  std::string name;
  std::string comment;
};

const std::vector<Row>& rows() {
  // clang-format off
  static const std::vector<Row> table = {
      {"Morning ride", "Morning ride"},
      {"  \t Lake\n\n  loop \r\n", "Lake loop"},
      {"Caf\xc3\xa9 \xc2\xbd day", "Caf\x82 \xab day"},  // é and ½ have bytes
      {"\xe2\x82\xac 5 \xe6\x97\xa5", "5"},              // € and 日 have none: left out
      {"Sunny \xf0\x9f\x98\x80 ride", "Sunny ride"},      // an emoji too
      {"Lake \xe2\x80\x93 hills", "Lake - hills"},           // an en dash
      {"\xe2\x80\x9c" "Big\xe2\x80\x9d day\xe2\x80\xa6", "'Big' day..."},  // curly quotes, ellipsis
      {"\xc5\x81\xc3\xb3" "d\xc5\xba", "L\xa2" "dz"},        // Ł and ź without marks, ó its byte
      {"bad \xff\xfe bytes \xc3", "bad ?? bytes ?"},     // invalid UTF-8
      {"over\xc0\xaflong", "over??long"},                // overlong '/'
      {"cut \xe2\x82 short", "cut ? short"},             // a sequence cut short
      {"cut \xf0\x9f\x98", "cut ?"},                     // ... at the very end
      {"surrogate \xed\xa0\x80.", "surrogate ???."},
      {"say \"hi\"", "say 'hi'"},
      {"bell\x07 tab\x1a \xe2\x98\xba", "bell? tab? ?"},  // controls, and ☺ (0x01)
      {"no\xc2\xa0"
       "break",
       "no break"},  // NBSP is white space
      {std::string(68, 'a') + " bc", std::string(68, 'a') + " "},
      {std::string(80, 'x'), std::string(69, 'x')},
      {"\xc3\xa9" + std::string(70, 'y'), "\x82" + std::string(68, 'y')},
      {" \n ", ""},
  };
  // clang-format on
  return table;
}

TEST(CommentTextTest, CommentFromName) {
  for (const Row& row : rows()) {
    EXPECT_EQ(comment_from_name(row.name), row.comment) << row.name;
  }
}

// The name arrives in pieces, as a parser hands out text: every split of
// it gives the same comment.
TEST(CommentTextTest, EverySplitGivesTheSameComment) {
  for (const Row& row : rows()) {
    for (std::size_t split = 0; split <= row.name.size(); ++split) {
      CommentBuilder builder;
      builder.append(row.name.substr(0, split));
      builder.append(row.name.substr(split));
      EXPECT_EQ(builder.finish(), row.comment) << row.name << " split at " << split;
    }
    CommentBuilder bytes;
    for (const char c : row.name) bytes.append(std::string_view(&c, 1));
    EXPECT_EQ(bytes.finish(), row.comment) << row.name << " byte by byte";
  }
}

TEST(CommentTextTest, ANameOfAnyLengthKeepsOnlyTheComment) {
  CommentBuilder builder;
  const std::string piece(1 << 16, 'n');
  for (int i = 0; i < 64; ++i) builder.append(piece);
  EXPECT_TRUE(builder.full());
  EXPECT_EQ(builder.finish(), std::string(max_comment_size, 'n'));
  // Finished, it starts again empty.
  builder.append(" next ");
  EXPECT_EQ(builder.finish(), "next");
}

}  // namespace
}  // namespace velotrak
