/*
 * Checks detect_content against a table of file beginnings, each with the kind it must give. Near
 * misses beside the accepted heads, such as one changed letter or a missing last byte, pin down
 * where each kind ends.
 */
#include "tools/recordings/content_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace velotrak {
namespace {

TEST(ContentKindTest, ToldByTheFirstBytes) {
  using namespace std::string_literals;
  struct Row {
    std::string head;
    ContentKind kind;
  };
  // The s suffix keeps the zero bytes: without it the gzip head would stop before its \x00 and be
  // 3 bytes long. In the FIT rows the first byte is the header size: 12, 14 and 20 pass, 11 and 13
  // do not.
  const Row rows[] = {
      {"\x1f\x8b\x08\x00"s, ContentKind::gzip},
      {"\x0e\x10\x11\x08\x1b\x01\x00\x00.FIT\x04\x6a"s, ContentKind::fit},
      {"\x0c\x10\x11\x08\x1b\x01\x00\x00.FIT"s, ContentKind::fit},
      {"\x0d\x10\x11\x08\x1b\x01\x00\x00.FIT\x04\x6a"s, ContentKind::unknown},
      {"\x14\x10\x11\x08\x1b\x01\x00\x00.FIT\x04\x6a"s, ContentKind::fit},  // a larger header
      {"\x0b\x10\x11\x08\x1b\x01\x00\x00.FIT"s, ContentKind::unknown},
      {"\x0e\x10\x11\x08\x1b\x01\x00\x00.FIX\x04\x6a"s, ContentKind::unknown},
      {"\x0e\x10\x11\x08\x1b\x01\x00\x00.FI"s, ContentKind::unknown},
      {"<?xml version=\"1.0\"?>", ContentKind::xml},
      {"\xef\xbb\xbf<gpx", ContentKind::xml},
      {"\r\n\t <gpx", ContentKind::xml},
      {"\xff\xfe<\0?\0"s, ContentKind::xml},
      {"   ", ContentKind::xml},
      {"", ContentKind::unknown},
      {"\x1f", ContentKind::unknown},
      {"Date,Distance\n", ContentKind::unknown},
      {"\xef\xbb\xbfhello", ContentKind::unknown},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(detect_content(row.head), row.kind) << ::testing::PrintToString(row.head);
  }
}

}  // namespace
}  // namespace velotrak
