// RideFile's quick paths against PlainRideReader, the byte-by-byte reading
// of the same bytes: lines, records and both mixed, the count of option T
// and the search of option S, wherever CR, LF, 0x00, 0x1A, quotes and
// commas stand against the read blocks (cut short here by a file that
// hands out few bytes per read), and with the same failure at the same
// point.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/plain_ride_reader.h"
#include "data/ride_file.h"
#include "memory_file_host.h"
#include "ride_fixtures.h"

namespace velotrak {
namespace {

using namespace std::string_literals;

constexpr std::size_t kBlock = std::size_t{64} << 10;  // the reader's block size

// What a reading gave, step after step, and how it ended.
struct Reading {
  std::vector<std::string> lines;
  std::vector<RideRecord> records;
  bool failed = false;
  ErrorCode code{};
};

// Reads until the end or a failure; step i reads a record when bit i % 8
// of `pattern` is set, a line otherwise.
template <typename Reader>
Reading read_all(Reader& reader, unsigned pattern) {
  Reading reading;
  std::string line(70, 'x');  // stale text that a line must replace
  RideRecord ride{std::string(300, 'x'), 9, 9, 9, 9, 9, std::string(300, 'y')};
  try {
    for (unsigned step = 0; !reader.at_end(); ++step) {
      if ((pattern >> (step % 8)) & 1) {
        reader.read_record(ride);
        reading.records.push_back(ride);
      } else {
        reader.read_line(line);
        reading.lines.push_back(line);
      }
    }
  } catch (const FatalError& error) {
    reading.failed = true;
    reading.code = error.code();
  }
  return reading;
}

void expect_same_reading(const std::string& bytes, std::size_t chunk, unsigned pattern,
                         const std::string& what) {
  MemoryRideBytes memory(bytes);
  PlainRideReader plain(memory);
  const Reading expected = read_all(plain, pattern);
  MemoryFileHost host(bytes, chunk);
  RideFile file(host);
  file.open_file("R.DAT", OpenMode::read);
  const Reading got = read_all(file, pattern);
  ASSERT_EQ(got.lines, expected.lines) << what;
  ASSERT_EQ(got.records, expected.records) << what;
  ASSERT_EQ(got.failed, expected.failed) << what;
  ASSERT_EQ(got.code, expected.code) << what;
}

// The lines that read_line returns before at_end, or the failure.
Outcome<std::uint64_t> plain_line_count(const std::string& bytes) {
  return outcome_of<std::uint64_t>([&] {
    MemoryRideBytes memory(bytes);
    PlainRideReader plain(memory);
    std::uint64_t lines = 0;
    std::string line;
    for (; !plain.at_end(); ++lines) plain.read_line(line);
    return lines;
  });
}

Outcome<std::uint64_t> file_line_count(const std::string& bytes, std::size_t chunk,
                                       std::size_t lines_first = 0) {
  MemoryFileHost host(bytes, chunk);
  RideFile file(host);
  file.open_file("R.DAT", OpenMode::read);
  return outcome_of<std::uint64_t>([&] {
    // Lines read before the count are not counted again.
    std::string line;
    for (std::size_t i = 0; i < lines_first && !file.at_end(); ++i) file.read_line(line);
    return lines_first + file.count_lines();
  });
}

// Ordinary rides with one special byte (or a few) at every offset of the
// first 200 bytes, read in blocks of 97 bytes, and at every offset around
// the end of a block of 1000 bytes.
TEST(RideFilePaths, SpecialBytesAtEveryOffset) {
  std::string base;
  while (base.size() < 1400) base += kSunnyRide;
  const std::vector<std::string> specials = {"\r"s, "\n"s, "\n\r"s, "\0"s,       "\x1a"s,
                                             "\""s, ","s,  " "s,    "\r\n\r\n"s, "E99"s};
  std::vector<std::size_t> offsets;
  for (std::size_t at = 0; at < 200; ++at) offsets.push_back(at);
  for (std::size_t at = 1000 - 70; at < 1000 + 70; ++at) offsets.push_back(at);
  for (const std::string& special : specials) {
    for (const std::size_t at : offsets) {
      std::string bytes = base;
      bytes.replace(at, special.size(), special);
      const std::string what =
          "special " + std::to_string(special[0]) + " at " + std::to_string(at);
      const std::size_t chunk = at < 200 ? 97 : 1000;
      expect_same_reading(bytes, chunk, 0xFF, what + ", records");
      expect_same_reading(bytes, chunk, 0x00, what + ", lines");
      ASSERT_EQ(file_line_count(bytes, chunk), plain_line_count(bytes)) << what;
    }
  }
}

// Random bytes rich in the special ones, read in random blocks and in a
// random mix of lines and records; counted from the start and after some
// lines.
TEST(RideFilePaths, RandomBytes) {
  std::mt19937 random(20261224);
  const std::string rare = "\r\n\r\n\r\r\n\n\0,,,\"\" 1.5E7\x1a"s;
  for (int round = 0; round < 1500; ++round) {
    // Some files fill whole blocks of the reader, their edge somewhere in
    // the last 300 bytes of a block.
    const std::size_t size = round < 1450 ? random() % 900 : kBlock - 300 + random() % 600;
    std::string bytes;
    while (bytes.size() < size) bytes += kSunnyRide;
    bytes.resize(size);
    const auto rate = static_cast<unsigned>(3 + random() % 80);
    for (char& c : bytes) {
      if (random() % rate == 0) c = rare[random() % (rare.size() - (round % 4 == 0 ? 0 : 1))];
    }
    const std::size_t chunk = size > kBlock ? kBlock : 1 + random() % 200;
    const std::string what = "round " + std::to_string(round);
    expect_same_reading(bytes, chunk, random() % 256, what);
    ASSERT_EQ(file_line_count(bytes, chunk), plain_line_count(bytes)) << what;
    const std::size_t first = random() % 4;
    Outcome<std::uint64_t> plain = plain_line_count(bytes);
    if (!plain.failed && plain.value < first) plain.value = first;  // at_end stops the reads
    ASSERT_EQ(file_line_count(bytes, chunk, first).failed, plain.failed) << what;
  }
}

// A line longer than the text limit is "Out of string space" for the count
// as for the line reader; one of exactly the limit is counted.
TEST(RideFilePaths, CountOfALineOverTheLimit) {
  for (const std::size_t extra : {0u, 1u}) {
    const std::string bytes = "a\r\n" + std::string(RideFile::max_text_size + extra, 'b') + "\r\nc";
    const Outcome<std::uint64_t> got = file_line_count(bytes, kBlock);
    EXPECT_EQ(got, plain_line_count(bytes)) << extra;
    EXPECT_EQ(got.failed, extra == 1);
    if (extra == 1) {
      EXPECT_EQ(got.code, ErrorCode::OutOfStringSpace);
    }
  }
}

// The rides that find_record returns one after another for a query, or the
// failure that ends the search.
Outcome<std::vector<RideRecord>> found(const std::string& bytes, std::size_t chunk,
                                       const RideQuery& query) {
  MemoryFileHost host(bytes, chunk);
  RideFile file(host);
  file.open_file("R.DAT", OpenMode::read);
  std::vector<RideRecord> rides;
  Outcome<std::vector<RideRecord>> result = outcome_of<std::vector<RideRecord>>([&] {
    RideRecord ride;
    while (file.find_record(query, ride)) rides.push_back(ride);
    return rides;
  });
  result.value = rides;  // the matches shown before a failure count too
  return result;
}

// The same by the plain reader: every record, kept when it matches.
Outcome<std::vector<RideRecord>> filtered(const std::string& bytes, const RideQuery& query) {
  MemoryRideBytes memory(bytes);
  PlainRideReader plain(memory);
  std::vector<RideRecord> rides;
  Outcome<std::vector<RideRecord>> result = outcome_of<std::vector<RideRecord>>([&] {
    RideRecord ride;
    while (!plain.at_end()) {
      plain.read_record(ride);
      if (query.matches(ride)) rides.push_back(ride);
    }
    return rides;
  });
  result.value = rides;
  return result;
}

// Rides in the usual form and in the rarer ones of hand-edited files, with
// fields that read alike from different texts, damaged fields and a ride
// cut at the end: every query finds what the plain reading finds.
TEST(RideFilePaths, FindRecordFindsWhatThePlainReadingFinds) {
  const std::vector<std::string> rides = {
      kSunnyRide,
      "\"6-12-91\",25.50,1.2345E3,20.25,12.5,1.5,\"Sunny\"\r\n",  // same values, other texts
      "\"7-12-91\",  25.5 ,1234.5,20.25,12.5,1.5,\"a, b\"\r\n",   // blanks around a number
      "6-12-91,25.5,1234.5,20.25,12.5,1.5,Sunny\r\n",             // unquoted texts
      "\"6-12-91\" ,25.5,1234.5,20.25,12.5,1.5,\"x\" \r\n",       // blanks after quotes
      "\"6-12-91\",25.5x,1234.5,20.25,12.5,1.5,\"\"\r\n",         // a number with a rest
      "\"6-12-91\",,1234.5,,12.5,1.5,\"\"\r\n",                   // empty numbers: 0
      "\"8-12-91\",25.5,1234.5\n,20.25,12.5,1.5,\"lf\"\r\n",      // an LF in a number
      "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"two\r\nlines\"\r\n",
      "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"no line end\"",
      "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5\r\n",  // a field short
      "\"6-12-91\",1E-50,-0,&H10,5%,1.234568E+07,\"forms\"\r\n",
      "\"6-12-91\",9E37,3E38,1.5e-45,2.5D+01,-1.5E+1,\"exponents\"\r\n",
      "\"6-12-91\",25.5,123456789012345678901234567890,20.25,12.5,1.5,\"long\"\r\n",
      // Texts whose whole part is not the value's: 24.99999999 reads as 25.
      "\"6-12-91\",24.99999999,1234.4999999,-0.0000000001,+12.5,0001.5,\"near\"\r\n",
      "\"6-12-91\",16777217,33554435,-24.99999999,-.5,99999999999999999,\"wide\"\r\n",
  };
  const std::vector<std::string> damaged = {
      "\"6-12-91\",25.5,1E39,20.25,12.5,1.5,\"overflow\"\r\n",
      "\"6-12-91\",25.5,99E37,20.25,1D39,1.5,\"overflow\"\r\n",
      "\"6-12-91\",25.5,1234.5,20.25,1.5%,1.5,\"type mismatch\"\r\n",
      "\"6-12-91\",25.5,1234",  // cut: Input past end of file
  };
  std::vector<RideQuery> queries;
  for (const char* date : {"6-12-91", "7-12-91", "", "Sunny"}) {
    queries.push_back(RideQuery{RideField::date, date, 0.0f});
  }
  const RideField numbers[] = {RideField::max_speed, RideField::odometer, RideField::trip_distance,
                               RideField::average_speed, RideField::total_time};
  for (const RideField field : numbers) {
    for (const Single value : {25.5f, 1234.5f, 20.25f, 12.5f, 1.5f, 0.0f, 16.0f, 5.0f, -1.0f, 25.0f,
                               -25.0f, -0.5f, 16777216.0f, 33554436.0f, 1e17f}) {
      queries.push_back(RideQuery{field, "", value});
    }
  }
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int count = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) bytes += rides[random() % rides.size()];
    if (round % 5 == 4) bytes += damaged[random() % damaged.size()] + kSunnyRide;
    if (round % 17 == 16) bytes.insert(random() % bytes.size(), 1, '\0');
    const std::size_t chunk = 1 + random() % 300;
    for (const RideQuery& query : queries) {
      ASSERT_EQ(found(bytes, chunk, query), filtered(bytes, query))
          << "round " << round << ", field " << static_cast<int>(query.field) << ", date "
          << query.date << ", value " << query.value;
    }
  }
}

// Many usual rides across several blocks: the matches are found in every
// block, also a ride that straddles a block edge.
TEST(RideFilePaths, FindRecordAcrossBlocks) {
  std::string bytes;
  for (int i = 0; bytes.size() < 3 * kBlock; ++i) {
    bytes += "\"" + std::to_string(i % 7) + "-1-91\"," + std::to_string(i % 50) + ".5," +
             std::to_string(i) + ",1,2,3,\"c\"\r\n";
  }
  for (const RideQuery& query :
       {RideQuery{RideField::date, "3-1-91", 0.0f}, RideQuery{RideField::max_speed, "", 7.5f},
        RideQuery{RideField::odometer, "", 4000.0f}}) {
    const auto got = found(bytes, kBlock, query);
    ASSERT_EQ(got, filtered(bytes, query));
    EXPECT_FALSE(got.value.empty());
  }
}

// The line reader starts where the record reader stopped, and the other
// way round.
// read_line into the caller's string gives the lines read_line() returns,
// with nothing left over from the string's earlier content: whole lines in
// the buffer, an empty line, a 0x00 to pass over, LF before CR, a line
// across the block end, a last line without its end, then the 0x1A end.
TEST(RideFilePaths, IntoTheCallersStringAsTheReturningForm) {
  const std::string long_line(kBlock + 100, 'L');
  const std::string bytes = "\"a\",1,2,3,4,5,\"b\"\r\n"s + "\r\n" + "n\0ul\r\n"s + "lf\n\rcr\r\n" +
                            long_line + "\r\n" + "short\r\n" + "last" + "\x1a" + "hidden\r\n";
  const std::vector<std::string> expected = {
      "\"a\",1,2,3,4,5,\"b\"", "", "nul", "lf\n\rcr", long_line, "short", "last"};
  for (const bool into : {false, true}) {
    MemoryFileHost host(bytes, kBlock);
    RideFile file(host);
    file.open_file("R.DAT", OpenMode::read);
    std::vector<std::string> lines;
    std::string line(100, 'x');
    while (!file.at_end()) {
      if (into) {
        file.read_line(line);
        lines.push_back(line);
      } else {
        lines.push_back(file.read_line());
      }
    }
    EXPECT_EQ(lines, expected) << (into ? "into the caller's string" : "returned");
  }
}

TEST(RideFilePaths, LinesAndRecordsTakeTurns) {
  const std::string bytes =
      "one\r\n\"d\",1,2,3,4,5,\"c\"\r\nthree\r\n\"e\",6,7,8,9,10,x\r\nfive\r\n";
  MemoryFileHost host(bytes, kBlock);
  RideFile file(host);
  file.open_file("M.DAT", OpenMode::read);
  EXPECT_EQ(file.read_line(), "one");
  EXPECT_EQ(file.read_record().comments, "c");
  EXPECT_EQ(file.read_line(), "three");
  EXPECT_EQ(file.read_record().total_time, 10.0f);
  EXPECT_EQ(file.read_line(), "five");
  EXPECT_TRUE(file.at_end());
}

}  // namespace
}  // namespace velotrak
