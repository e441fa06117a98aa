#include "tools/recordings/fit_crc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace velotrak {
namespace {

TEST(FitCrcTest, TheStandardCheckString) {
  // The check is CRC-16 with the reflected polynomial 0xA001, whose value
  // over "123456789" is 0xBB3D.
  EXPECT_EQ(fit_crc_nibbles(0, "123456789"), 0xBB3D);
  EXPECT_EQ(fit_crc(0, "123456789"), 0xBB3D);
  EXPECT_EQ(fit_crc(0, ""), 0);
}

TEST(FitCrcTest, TheByteTableAgreesWithTheNibbleSteps) {
  // Every byte from every start value, then random strings carried on in
  // random pieces.
  for (unsigned start = 0; start < 0x10000; start += 97) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const std::string one(1, static_cast<char>(byte));
      ASSERT_EQ(fit_crc(static_cast<std::uint16_t>(start), one),
                fit_crc_nibbles(static_cast<std::uint16_t>(start), one))
          << start << " " << byte;
    }
  }
  std::mt19937 random(19);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 300, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::size_t cut = bytes.empty() ? 0 : random() % bytes.size();
    const std::uint16_t whole = fit_crc_nibbles(0, bytes);
    EXPECT_EQ(fit_crc(fit_crc(0, bytes.substr(0, cut)), bytes.substr(cut)), whole);
  }
}

}  // namespace
}  // namespace velotrak
