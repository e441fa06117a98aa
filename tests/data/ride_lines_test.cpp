// A ride per line: one line's bytes read as a ride (the usual line straight
// from its bytes against the plain reader's reading), and a file split into
// its lines wherever its blocks end, against a plain splitting of the same
// bytes by the line rules.
#include "data/ride_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/plain_lines.h"
#include "data/plain_ride_reader.h"
#include "data/ride_file.h"
#include "memory_file_host.h"
#include "ride_fixtures.h"

namespace velotrak {
namespace {

using namespace std::string_literals;

const RideRecord kSunny{"6-12-91", 25.5f, 1234.5f, 20.25f, 12.5f, 1.5f, "Sunny"};
const RideRecord kDC{"d", 1, 2, 3, 4, 5, "c"};

constexpr std::string_view kPastEnd = "Input past end of file";

struct LineCase {
  const char* name;
  std::string line;
  std::string_view damage;  // empty: a ride, `ride`
  RideRecord ride;
};

// Each line through both readings: the same answer, and the one expected.
TEST(ParseRideLine, Lines) {
  // clang-format off
  const LineCase cases[] = {
      {"usual", kSunnyRideFields, "", kSunny},
      {"empty texts and numbers", "\"\",,,,,,\"\"", "", {"", 0, 0, 0, 0, 0, ""}},
      {"blanks around the fields", "  \"d\" , 1 , 2,3,4,5 ,  \"c\"  ", "", kDC},
      {"unquoted texts", "d,1,2,3,4,5,c", "", kDC},
      {"unquoted texts lose tabs and spaces", " \t d x  ,1,2,3,4,5,\tc\t", "",
       {"d x", 1, 2, 3, 4, 5, "c\t"}},
      {"unquoted text beginning with a quote", "\t\"d\" x,1,2,3,4,5,c", "", kDC},
      {"space splits a number field in two", "\"d\",1 2,3,4,5,\"c\"", "", kDC},
      {"number field's rest ignored", "\"d\",12abc,\"2\",3,4,5,\"c\"", "",
       {"d", 12, 0, 3, 4, 5, "c"}},
      {"other number forms", "\"d\",&H10,5%,1E+07,-.5,1.234568E-02,\"c\"", "",
       {"d", 16, 5, 1e7f, -0.5f, 0.01234568f, "c"}},
      {"quoted text holding a comma", "\"a,b\",1,2,3,4,5,\"c, d\"", "",
       {"a,b", 1, 2, 3, 4, 5, "c, d"}},
      {"0x00 bytes passed over", "\"\0d\"\0,1\0,2,3,4,\0\0005,\"c\0\"\0"s, "", kDC},
      // The screens read the line end as an empty unquoted comment.
      {"comma and nothing after the sixth field", "\"d\",1,2,3,4,5,", "",
       {"d", 1, 2, 3, 4, 5, ""}},
      {"empty", "", line_damage::empty_line, {}},
      {"blanks and 0x00 only", " \t \0 "s, line_damage::empty_line, {}},
      {"cut in the numbers", "\"6-12-91\",25.5,1234", kPastEnd, {}},
      {"six fields", "\"d\",1,2,3,4,5", kPastEnd, {}},
      {"cut in the comment", "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sun",
       line_damage::no_closing_quote, {}},
      {"date without its closing quote", "\"6-12-91,25.5,1234.5,20.25,12.5,1.5,Sunny",
       line_damage::no_closing_quote, {}},
      {"eighth field", "\"d\",1,2,3,4,5,\"c\",9", line_damage::text_after_last_field, {}},
      {"comma after the seventh field", "\"d\",1,2,3,4,5,\"c\",",
       line_damage::text_after_last_field, {}},
      {"unquoted comment and a comma", "d,1,2,3,4,5,c,", line_damage::text_after_last_field, {}},
      {"byte after the closing quote", "\"d\",1,2,3,4,5,\"c\" x",
       line_damage::text_after_last_field, {}},
      // The quote ends the date early: every field after it shifts by one.
      {"quote inside a text", "\"a\"b\",1,2,3,4,5,\"c\"", line_damage::text_after_last_field, {}},
      {"two rides joined", kSunnyRideFields + kSunnyRideFields, line_damage::text_after_last_field, {}},
      {"number too large", "\"d\",1,2,1E+39,4,5,\"c\"", "Overflow", {}},
      {"suffix that does not fit", "\"d\",1,2,3,1.5%,5,\"c\"", "Type mismatch", {}},
  };
  // clang-format on
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    RideRecord quick{"stale", 9, 9, 9, 9, 9, "stale"};
    RideRecord plain = quick;
    const std::string_view damage = parse_ride_line(c.line, quick);
    EXPECT_EQ(damage, c.damage);
    EXPECT_EQ(parse_ride_line_plain(c.line, plain), damage);
    if (c.damage.empty()) {
      EXPECT_EQ(quick, c.ride);
      EXPECT_EQ(plain, c.ride);
    }
  }
}

// Ride lines with one byte (or a few) replaced at every offset, and random
// bytes rich in the ones the rules look at: the quick reading of the usual
// line gives what the plain reading gives, ride and damage.
TEST(ParseRideLine, QuickReadingAgreesWithThePlainReading) {
  std::vector<std::string> lines;
  const std::vector<std::string> specials = {"\0"s,  "\""s, ","s, " "s,  "\t"s,   "x"s,
                                             "E99"s, "%"s,  "&"s, ",,"s, "\"\""s, "1E39"s};
  for (const std::string& special : specials) {
    for (std::size_t at = 0; at <= kSunnyRideFields.size(); ++at) {
      std::string line = kSunnyRideFields;
      line.replace(at, std::min(special.size(), line.size() - at), special);
      lines.push_back(line);
      line = kSunnyRideFields;
      line.insert(at, special);
      lines.push_back(line);
    }
  }
  std::mt19937 random(20261225);
  const std::string rare = "\0\",,, \t.-E9x%&"s;
  for (int round = 0; round < 20000; ++round) {
    std::string line =
        round % 2 == 0 ? kSunnyRideFields : "\"" + std::to_string(round) + "\",1,,3,4,5,\"\"";
    const auto rate = static_cast<unsigned>(2 + random() % 30);
    for (char& c : line) {
      if (random() % rate == 0) c = rare[random() % rare.size()];
    }
    lines.push_back(line);
  }
  for (const std::string& line : lines) {
    RideRecord quick;
    RideRecord plain;
    const std::string_view damage = parse_ride_line(line, quick);
    ASSERT_EQ(damage, parse_ride_line_plain(line, plain)) << line;
    if (damage.empty()) {
      ASSERT_EQ(quick, plain) << line;
    }
  }
}

// Every line that `lines` hands out, checked as it comes: numbered from 1,
// and judged as parse_ride_line judges its bytes.
std::vector<PlainLine> split(RideLines& lines) {
  std::vector<PlainLine> result;
  FileLine line;
  while (lines.next(line)) {
    EXPECT_EQ(line.number, result.size() + 1);
    RideRecord ride;
    const std::string_view damage = parse_ride_line_plain(line.bytes, ride);
    EXPECT_EQ(line.damage, damage) << line.bytes;
    if (line.is_ride()) {
      EXPECT_EQ(line.ride, ride) << line.bytes;
    }
    result.push_back({line.offset, std::string(line.bytes), line.end});
  }
  EXPECT_FALSE(lines.next(line));  // the end stays the end
  return result;
}

std::vector<PlainLine> split_in_memory(const std::string& bytes) {
  RideLines lines{std::string_view(bytes)};
  return split(lines);
}

// Read from a file that hands out at most `chunk` bytes per read.
std::vector<PlainLine> split_from_file(const std::string& bytes, std::size_t chunk) {
  MemoryFileHost host(bytes, chunk);
  const std::unique_ptr<OpenFile> file = host.open("R.DAT", OpenMode::read);
  RideLines lines(*file);
  return split(lines);
}

struct SplitCase {
  const char* name;
  std::string bytes;
  std::vector<PlainLine> lines;
};

TEST(RideLines, LineEnds) {
  // clang-format off
  const SplitCase cases[] = {
      {"empty file", "", {}},
      {"CR LF, LF, CR and none",
       "a\r\nb\nc\rd",
       {{0, "a", LineEnd::cr_lf}, {3, "b", LineEnd::lf}, {5, "c", LineEnd::cr},
        {7, "d", LineEnd::none}}},
      {"LF CR is two line ends", "a\n\rb", {{0, "a", LineEnd::lf}, {2, "", LineEnd::cr},
                                            {3, "b", LineEnd::none}}},
      {"empty lines", "\r\n\r\n", {{0, "", LineEnd::cr_lf}, {2, "", LineEnd::cr_lf}}},
      {"0x1A ends the data in a line", "a\r\nb\x1a\r\nc\r\n",
       {{0, "a", LineEnd::cr_lf}, {3, "b", LineEnd::none}}},
      {"0x1A first", "\x1a" "a\r\n", {}},
      {"0x00 bytes after the last line end", "a\r\n\0\0\0"s, {{0, "a", LineEnd::cr_lf}}},
      {"0x00 bytes after a last line without its end", "a\0b\0\0"s,
       {{0, "a\0b"s, LineEnd::none}}},
      {"0x00 bytes, then 0x1A", "a\r\n\0\0\x1a" "b"s, {{0, "a", LineEnd::cr_lf}}},
      {"0x00 bytes in lines are kept but for those that begin one", "\0\0\r\na\0\r\n\0b\r\n"s,
       {{0, ""s, LineEnd::cr_lf}, {4, "a\0"s, LineEnd::cr_lf}, {8, "b"s, LineEnd::cr_lf}}},
      {"a long 0x00 tail", "a\r\n"s + std::string(200000, '\0'), {{0, "a", LineEnd::cr_lf}}},
      {"a long 0x00 run inside a line", "a"s + std::string(200000, '\0') + "b\r\n",
       {{0, "a"s + std::string(200000, '\0') + "b", LineEnd::cr_lf}}},
  };
  // clang-format on
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plain_lines(c.bytes), c.lines);
    EXPECT_EQ(split_in_memory(c.bytes), c.lines);
    for (const std::size_t chunk : {1u, 2u, 3u, 7u, 65536u}) {
      EXPECT_EQ(split_from_file(c.bytes, chunk), c.lines) << chunk;
    }
  }
}

// A crash that zero-filled more than the longest line, then a ride
// appended after it: the ride reads, as on the screens.
TEST(RideLines, AZeroFilledStretchLongerThanALineBeforeARide) {
  const std::string bytes = "a\r\n"s + std::string(kMaxTextSize + 10, '\0') + "b\r\n";
  const std::vector<PlainLine> expected{{0, "a", LineEnd::cr_lf}, {3, "b", LineEnd::cr_lf}};
  EXPECT_EQ(split_from_file(bytes, 65536), expected);
  EXPECT_EQ(split_in_memory(bytes), expected);
}

// Files of rides and damaged lines with CR, LF, 0x00, 0x1A, quotes and
// commas anywhere, read in blocks that end anywhere (the CR of a CR LF at
// the end of one block, its LF at the start of the next included).
TEST(RideLines, RandomFilesInRandomBlocks) {
  std::mt19937 random(1225);
  const std::string rare = "\r\n\r\n\r\r\n\n\0\0,\"  1E39\x1a"s;
  for (int round = 0; round < 3000; ++round) {
    // Some files span several of the reader's 64 KiB blocks.
    const std::size_t size = round % 100 == 99 ? 150000 + random() % 50000 : random() % 700;
    std::string bytes;
    while (bytes.size() < size) bytes += kSunnyRideFields + "\r\n";
    bytes.resize(size);
    const auto rate = static_cast<unsigned>(3 + random() % 100);
    for (char& c : bytes) {
      if (random() % rate == 0) c = rare[random() % (rare.size() - (round % 3 == 0 ? 0 : 1))];
    }
    const std::vector<PlainLine> expected = plain_lines(bytes);
    ASSERT_EQ(split_in_memory(bytes), expected) << "round " << round;
    const std::size_t chunk = size > 100000 ? 60000 + random() % 10000 : 1 + random() % 100;
    ASSERT_EQ(split_from_file(bytes, chunk), expected) << "round " << round;
  }
}

// Where every line is a ride and ends in CR LF or CR (the last perhaps in
// nothing), the screens' reader reads the same rides, one per line. (A
// line is read as when its line end follows: without one, the comment that
// begins at the line's end is no empty text but the end of the data.)
TEST(RideLines, RidesAreWhatTheScreensReaderReads) {
  const std::vector<std::string> rides = {
      kSunnyRideFields,
      "\"6-12-91\" , 25.50 ,1.2345E3,20.25,12.5,1.5,\"Sunny\"  ",
      "6-12-91,25.5,1234.5,,12.5,1.5,Sunny",
      "\" a, b \",0,-1,1E-50,&H7FFF,5%,\"\"",
      "x,1,2,3,4,5,",
      "\"\0d\"\0,1\0,2,3,4,5,\"c\0\""s,
  };
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    std::vector<RideRecord> expected;
    const int count = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) {
      const std::string& line = rides[random() % rides.size()];
      RideRecord ride;
      ASSERT_EQ(parse_ride_line(line, ride), "") << line;
      expected.push_back(ride);
      bytes += line;
      if (i + 1 < count || line.back() == ',' || random() % 2 == 0) {
        bytes += random() % 4 == 0 ? "\r" : "\r\n";
      }
    }
    MemoryRideBytes memory(bytes);
    PlainRideReader screens(memory);
    std::vector<RideRecord> read;
    while (!screens.at_end()) {
      RideRecord ride;
      screens.read_record(ride);
      read.push_back(ride);
    }
    ASSERT_EQ(read, expected) << "round " << round;
  }
}

// A line longer than the text limit is damage, its bytes not kept; the
// lines after it are read as usual. One of exactly the limit is kept.
TEST(RideLines, LineOverTheTextLimit) {
  for (const std::size_t extra : {0u, 1u}) {
    SCOPED_TRACE(extra);
    const std::string bytes = kSunnyRideFields + "\r\n" + std::string(kMaxTextSize + extra, 'x') +
                              "\r\n" + kSunnyRideFields;
    MemoryFileHost host(bytes, 65536);
    const std::unique_ptr<OpenFile> file = host.open("R.DAT", OpenMode::read);
    RideLines lines(*file);
    FileLine line;
    ASSERT_TRUE(lines.next(line));
    EXPECT_TRUE(line.is_ride());
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line.number, 2u);
    EXPECT_EQ(line.offset, kSunnyRideFields.size() + 2);
    EXPECT_EQ(line.end, LineEnd::cr_lf);
    if (extra == 1) {
      EXPECT_EQ(line.damage, "Out of string space");
      EXPECT_TRUE(line.bytes.empty());
    } else {
      EXPECT_EQ(line.damage, kPastEnd);
      EXPECT_EQ(line.bytes.size(), kMaxTextSize);
    }
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line.number, 3u);
    EXPECT_EQ(line.ride, kSunny);
    EXPECT_EQ(line.end, LineEnd::none);
    EXPECT_FALSE(lines.next(line));
  }
}

// RideFile hands out the lines of the file it has open from its first byte,
// whatever it has read so far, in both modes.
TEST(RideLines, OfTheFileOpenOnTheChannel) {
  const std::string bytes = kSunnyRideFields + "\r\n\"e\",1,2,3,4,5,\"f\"\r\n";
  for (const OpenMode mode : {OpenMode::read, OpenMode::append}) {
    MemoryFileHost host(bytes, 65536);
    RideFile file(host);
    file.open_file("R.DAT", mode);
    if (mode == OpenMode::read) file.read_record();
    RideLines lines = file.lines();
    FileLine line;
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line.ride, kSunny);
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line.ride, (RideRecord{"e", 1, 2, 3, 4, 5, "f"}));
    EXPECT_FALSE(lines.next(line));
  }
  MemoryFileHost host(bytes, 65536);
  RideFile closed(host);
  EXPECT_EQ(outcome_of<int>([&] {
              closed.lines();
              return 0;
            }).code,
            ErrorCode::BadFileNameOrNumber);
}

}  // namespace
}  // namespace velotrak
