// The quick paths at the level of their bytes: count_block, the one-pass
// line count of option T, against count_block_plain, the byte-by-byte
// count: the same lines and the same state between blocks wherever CR, LF,
// 0x00 and 0x1A stand against the 32-byte steps of the vector scan and the
// block edges, the same end at a 0x1A, and the same stop at a line longer
// than the limit; and find_line_end (data/byte_search.h) at every offset.
// (The other quick paths are checked through their callers:
// ride_file_paths_test.cpp and ride_lines_test.cpp.)

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/byte_search.h"
#include "data/quick_paths.h"

namespace velotrak {
namespace {

using namespace std::string_literals;

struct Counted {
  LineCount count;
  BlockEnd end = BlockEnd::more;
  std::size_t blocks = 0;  // blocks taken before the count stopped
};

// The bytes cut into blocks at `cuts` (offsets, ascending), each taken by
// `take` until one ends the count.
template <typename Take>
Counted count_in_blocks(const std::string& bytes, const std::vector<std::size_t>& cuts,
                        std::uint64_t limit, Take take) {
  Counted result;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= cuts.size() && result.end == BlockEnd::more; ++i) {
    const std::size_t to = i < cuts.size() ? cuts[i] : bytes.size();
    result.end = take(result.count, bytes.data() + from, to - from, limit);
    ++result.blocks;
    from = to;
  }
  return result;
}

void expect_same_count(const std::string& bytes, const std::vector<std::size_t>& cuts,
                       std::uint64_t limit, const std::string& what) {
  const Counted fast = count_in_blocks(bytes, cuts, limit, count_block);
  const Counted plain = count_in_blocks(bytes, cuts, limit, count_block_plain);
  ASSERT_EQ(fast.end, plain.end) << what;
  ASSERT_EQ(fast.blocks, plain.blocks) << what;
  if (plain.end == BlockEnd::line_too_long) return;  // the count is not shown then
  ASSERT_EQ(fast.count.lines, plain.count.lines) << what;
  ASSERT_EQ(fast.count.total(), plain.count.total()) << what;
  ASSERT_EQ(fast.count.open_length, plain.count.open_length) << what;
  ASSERT_EQ(fast.count.after_cr, plain.count.after_cr) << what;
  if (plain.count.open_length > 0) {
    ASSERT_EQ(fast.count.last_is_lf, plain.count.last_is_lf) << what;
  }
}

constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

// Ordinary lines with one special byte (or pair) at every offset from 0 to
// 200, in one block and cut into two right before, at and after it: the
// offsets cover the first byte that the vector scan takes alone, its
// 32-byte steps, the step that reaches back over the previous one, and the
// bytes after the last whole step.
TEST(LineCount, SpecialBytesAtEveryOffset) {
  const std::string lines = "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"\r\n"s;
  std::string base;
  while (base.size() < 260) base += lines;
  for (const std::string& special :
       {"\r"s, "\n"s, "\r\n"s, "\n\r"s, "\0"s, "\x1a"s, "\r\r"s, "\n\n\r"s, "\r\n\r\n"s}) {
    for (std::size_t at = 0; at <= 200; ++at) {
      std::string bytes = base;
      bytes.replace(at, special.size(), special);
      const std::string what =
          "special " + std::to_string(special[0]) + " at " + std::to_string(at);
      expect_same_count(bytes, {}, kNoLimit, what);
      for (std::size_t cut : {at, at + 1, at + special.size()}) {
        if (cut > 0 && cut < bytes.size()) {
          expect_same_count(bytes, {cut}, kNoLimit, what + ", cut at " + std::to_string(cut));
        }
      }
    }
  }
}

// Random bytes rich in the special ones, cut into random blocks, some of
// them a single byte or empty.
TEST(LineCount, RandomBytesInRandomBlocks) {
  std::mt19937 random(20261224);
  const std::string rare = "\r\n\r\n\r\n\r\n\r\n\0\x1a\"x"s;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 700, 'a');
    const auto rate = static_cast<unsigned>(2 + random() % 60);  // one special byte in `rate`
    for (char& c : bytes) {
      if (random() % rate == 0) c = rare[random() % (rare.size() - (round % 3 == 0 ? 0 : 3))];
    }
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < bytes.size(); at += random() % 90) cuts.push_back(at);
    expect_same_count(bytes, cuts, kNoLimit, "round " + std::to_string(round));
  }
}

// A line of exactly `limit` bytes is counted; one byte more stops the count
// in the block where the line grows past it, in either reader, also when
// the line begun spans blocks or ends in an LF and a CR that belongs to it.
TEST(LineCount, LineLongerThanTheLimitStopsTheCount) {
  constexpr std::uint64_t kLimit = 100;
  for (const std::size_t length : {99u, 100u, 101u, 150u}) {
    for (const std::string& end : {"\r\n"s, ""s, "\n\r\r\n"s}) {
      const std::string bytes = "a\r\n" + std::string(length, 'b') + end + "c\r\n";
      for (const std::size_t cut : {0u, 1u, 3u, 50u, 64u, 103u, 104u, 105u}) {
        std::vector<std::size_t> cuts;
        if (cut > 0 && cut < bytes.size()) cuts.push_back(cut);
        expect_same_count(bytes, cuts, kLimit,
                          std::to_string(length) + " bytes, cut at " + std::to_string(cut));
      }
    }
  }
  LineCount count;
  EXPECT_EQ(count_block(count, std::string(101, 'x').data(), 101, kLimit), BlockEnd::line_too_long);
}

// The 0x1A ends the data: nothing after it is counted, in the block that
// holds it or any later one.
TEST(LineCount, EndByteEndsTheData) {
  const std::string bytes = std::string(300, 'a') + "\r\n" + "\x1a" + "b\r\nc\r\n";
  LineCount count;
  EXPECT_EQ(count_block(count, bytes.data(), bytes.size(), kNoLimit), BlockEnd::end_of_data);
  EXPECT_EQ(count.total(), 1u);
}

// find_line_end: the first CR or LF wherever it stands against its 16-byte
// steps, with other bytes (a quote, a comma, bytes 0x8D and 0x8A that share
// the line ends' low bits) before it, and `last` when there is none.
TEST(LineEnd, FoundAtEveryOffset) {
  for (const char end : {'\r', '\n'}) {
    for (std::size_t size = 0; size <= 40; ++size) {
      std::string bytes(size, '"');
      for (std::size_t i = 0; i < size; ++i) bytes[i] = "\"9,\x8d\x8a"[i % 5];
      const char* const first = bytes.data();
      EXPECT_EQ(find_line_end(first, first + size), first + size) << size;
      for (std::size_t at = 0; at < size; ++at) {
        std::string with_end = bytes;
        with_end[at] = end;
        if (at + 1 < size) with_end[at + 1] = end == '\r' ? '\n' : '\r';
        const char* const begin = with_end.data();
        ASSERT_EQ(find_line_end(begin, begin + size) - begin, static_cast<std::ptrdiff_t>(at))
            << size << " " << at;
        // From a start past the end: the next one, or none.
        const char* const next = find_line_end(begin + at + 1, begin + size);
        ASSERT_EQ(next, at + 1 < size ? begin + at + 1 : begin + size) << size << " " << at;
      }
    }
  }
}

}  // namespace
}  // namespace velotrak
