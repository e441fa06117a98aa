// The quick routes of number reading give the same values as the general
// ones: short decimals converted by one exact multiplication or division,
// and number fields converted where they stand in the read buffer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/number_text.h"
#include "data/ride_file.h"
#include "host/posix_file_host.h"
#include "temp_directory.h"

namespace velotrak {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The decimal value of digits and power rounded once to the nearest double,
// or to the nearest Single.
template <typename T>
T reference_value(const std::string& digits, int power) {
  const std::string text = digits + "e" + std::to_string(power);
  T value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
  return value;
}

// Random decimals of 1 to 17 digits with the point anywhere and exponents
// around the range of the quick route, including its limits and beyond.
TEST(NumberReadPath, ShortDecimalsRoundLikeTheGeneralConversion) {
  std::mt19937_64 random(12345);
  for (int i = 0; i < 200000; ++i) {
    const int length = 1 + static_cast<int>(random() % 17);
    std::string digits(static_cast<std::size_t>(length), '0');
    for (char& d : digits) d = static_cast<char>('0' + random() % 10);
    digits[0] = static_cast<char>('1' + random() % 9);
    const int point = static_cast<int>(random() % static_cast<unsigned>(length + 1));
    const int exponent = static_cast<int>(random() % 61) - 30;
    if (point + exponent > 38) continue;  // beyond a Single: Overflow
    const std::string text = digits.substr(0, static_cast<std::size_t>(point)) + "." +
                             digits.substr(static_cast<std::size_t>(point)) + "E" +
                             std::to_string(exponent);
    const int power = exponent - (length - point);
    const double expected = reference_value<double>(digits, power);
    const Single single = reference_value<Single>(digits, power);
    const ParsedNumber parsed = parse_number(text);
    ASSERT_EQ(parsed.exact, expected) << text;
    ASSERT_EQ(parsed.value, single) << text;
    ASSERT_EQ(parse_number("-" + text).value, -single) << text;
  }
}

TEST(NumberReadPath, ValuesAtTheLimitsOfTheQuickRoute) {
  struct Case {
    const char* text;
    double exact;
  };
  // clang-format off
  const Case cases[] = {
      {"999999999999999", 999999999999999.0},       // 15 digits
      {"9999999999999999", 1e16},                   // 16 digits: general route
      {"1E22", 1e22},
      {"1E23", 1e23},
      {"1E-22", 1e-22},
      {"1E-23", 1e-23},
      {"12.5", 12.5},
      {".1", 0.1},
      {"0.3", 0.3},
      {"123456789012345E-22", 123456789012345e-22},
      {"0000000000000000000012.5", 12.5},           // leading zeros are no digits
      {"1.00000000000000000000", 1.0},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(parse_number(c.text).exact, c.exact) << c.text;
  }
}

// Short decimals whose nearest double lies exactly halfway between two
// Singles: the Single is the one nearest to the decimal itself.
TEST(NumberReadPath, DoubleHalfwayBetweenSinglesRoundsFromTheDecimal) {
  const struct {
    const char* text;
    const char* digits;
    int power;
  } cases[] = {
      {".00916866259649396", "916866259649396", -17},
      {".0540915597230196", "540915597230196", -16},
      {"-.0431250836700201", "431250836700201", -16},
  };
  for (const auto& c : cases) {
    const Single nearest = reference_value<Single>(c.digits, c.power);
    const ParsedNumber parsed = parse_number(c.text);
    EXPECT_EQ(parsed.value, c.text[0] == '-' ? -nearest : nearest) << c.text;
    EXPECT_NE(parsed.value, static_cast<Single>(parsed.exact)) << c.text << " is no tie";
  }
}

class NumberFieldsInBuffer : public ::testing::Test {
 protected:
  void TearDown() override { file_.close_file(); }
  static void put(const std::string& bytes) {
    std::ofstream out("RideInfo.dat", std::ios::binary);
    out << bytes;
  }

  TempDirectory temp_{true};
  const fs::path dir_ = temp_.path();
  PosixFileHost files_;
  RideFile file_{files_};
};

// The read buffer holds 64 KiB: a first record long enough to put the
// buffer's end at every byte of the second record's number fields.
TEST_F(NumberFieldsInBuffer, FieldsCutByTheBufferEndReadWhole) {
  const std::string second = "\"d\",12.5,1234.5 ,20.25,-3,1E+07,\"c\"\r\n";
  const std::size_t buffer = std::size_t{64} << 10;
  const std::size_t first_fixed = std::string("\"a\",1,2,3,4,5,\"\"\r\n").size();
  for (std::size_t cut = 4; cut < second.size() - 4; ++cut) {
    const std::size_t padding = buffer - cut - first_fixed;
    put("\"a\",1,2,3,4,5,\"" + std::string(padding, 'x') + "\"\r\n" + second);
    file_.open_file("RideInfo.dat", OpenMode::read);
    const RideRecord a = file_.read_record();
    ASSERT_EQ(a.comments.size(), padding);
    const RideRecord r = file_.read_record();
    EXPECT_EQ(r.date, "d") << cut;
    EXPECT_EQ(r.max_speed, 12.5f) << cut;
    EXPECT_EQ(r.odometer, 1234.5f) << cut;
    EXPECT_EQ(r.trip_distance, 20.25f) << cut;
    EXPECT_EQ(r.average_speed, -3.0f) << cut;
    EXPECT_EQ(r.total_time, 1e7f) << cut;
    EXPECT_EQ(r.comments, "c") << cut;
    EXPECT_TRUE(file_.at_end()) << cut;
    file_.close_file();
  }
}

// Bytes the quick route leaves to the byte-by-byte reader, one row each:
// the record that holds it, and the values read.
TEST_F(NumberFieldsInBuffer, SpecialBytesInNumberFields) {
  struct Case {
    const char* name;
    std::string bytes;
    Single max_speed, odometer;
    std::string comments;
  };
  // clang-format off
  const Case cases[] = {
      {"zero byte inside", "\"d\",1\0" "2,3,0,0,0,\"c\"\r\n"s, 12, 3, "c"},
      {"line feed inside", "\"d\",1\n2,3,0,0,0,\"c\"\r\n", 12, 3, "c"},
      {"cr after line feed", "\"d\",1\n\r2,3,0,0,0,\"c\"\r\n", 12, 3, "c"},
      {"space then comma", "\"d\",12 ,3,0,0,0,\"c\"\r\n", 12, 3, "c"},
      {"cr ends the field", "\"d\",12\r\n3,0,0,0,\"c\"\r\n", 12, 3, "c"},
      {"letters after digits", "\"d\",12abc,3x,0,0,0,\"c\"\r\n", 12, 3, "c"},
      {"empty field", "\"d\",,3,0,0,0,\"c\"\r\n", 0, 3, "c"},
      {"end byte ends the data", "\"d\",1,2,0,0,0,\"c\x1a\"\r\n", 1, 2, "c"},
  };
  // clang-format on
  for (const Case& c : cases) {
    put(c.bytes);
    file_.open_file("RideInfo.dat", OpenMode::read);
    const RideRecord r = file_.read_record();
    EXPECT_EQ(r.max_speed, c.max_speed) << c.name;
    EXPECT_EQ(r.odometer, c.odometer) << c.name;
    EXPECT_EQ(r.comments, c.comments) << c.name;
    file_.close_file();
  }
}

}  // namespace
}  // namespace velotrak
