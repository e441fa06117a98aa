/*
 * Packs texts as gzip, feeds the bytes to a GzipStream through a callback in chunks of a chosen
 * size, and compares what inflate_all gathers, the text or an error, with what is expected.
 */
#include "tools/recordings/gzip_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/recordings/track_files.h"

namespace velotrak {
namespace {

// Inflates `bytes` handed over in chunks of `chunk` bytes; the error text
// instead when it fails.
std::string inflate_all(const std::string& bytes, std::size_t chunk) {
  std::size_t at = 0;
  GzipStream stream([&](std::string_view& out, std::string&) {
    // At the end `at` equals the size, where substr still gives an empty view rather than
    // throwing; the empty chunk stands for the end of the input.
    out = std::string_view(bytes).substr(at, chunk);
    at += out.size();
    return true;
  });
  std::string result, error;
  for (;;) {
    std::string_view piece;
    if (!stream.next(piece, error)) return "error: " + error;
    if (piece.empty()) return result;
    result.append(piece);
  }
}

TEST(GzipStreamTest, InflatesInAnyChunking) {
  std::string text;
  // The largest product, 199999 * 7919 = 1583792081, still fits a 32-bit int.
  for (int i = 0; i < 200000; ++i) text += std::to_string(i * 7919 % 100003) + ',';
  const std::string packed = testing::gzip_of(text);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{1000}, packed.size()}) {
    EXPECT_EQ(inflate_all(packed, chunk), text) << chunk;
  }
}

TEST(GzipStreamTest, MembersFollowingEachOtherAreOneStream) {
  EXPECT_EQ(inflate_all(testing::gzip_of("first ") + testing::gzip_of("second"), 7),
            "first second");
}

TEST(GzipStreamTest, CorruptAndCutShortData) {
  const std::string packed = testing::gzip_of(std::string(5000, 'a') + "end");
  std::string corrupt = packed;
  corrupt[12] = static_cast<char>(corrupt[12] ^ 0x55);
  std::string bad_check = packed;
  // A gzip member ends in a 4-byte CRC and a 4-byte length, so the sixth byte from the end belongs
  // to the CRC.
  bad_check[bad_check.size() - 6] = static_cast<char>(bad_check[bad_check.size() - 6] ^ 1);
  EXPECT_EQ(inflate_all(packed.substr(0, packed.size() - 3), 64), "error: gzip data cut short");
  EXPECT_EQ(inflate_all(corrupt, 64).substr(0, 20), "error: bad gzip data");
  EXPECT_EQ(inflate_all(bad_check, 64), "error: bad gzip data (incorrect data check)");
  EXPECT_EQ(inflate_all(packed + "trailing", 64).substr(0, 20), "error: bad gzip data");
}

}  // namespace
}  // namespace velotrak
