// read_record into the caller's record: the same records as read_record(),
// nothing left over from the record's earlier strings, and quoted texts
// read whole wherever the buffer end, a 0x00 or the line end falls.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/ride_file.h"
#include "host/posix_file_host.h"
#include "temp_directory.h"

namespace velotrak {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class ReadRecordInto : public ::testing::Test {
 protected:

  // Every record of the file, read with one of the two forms.
  std::vector<RideRecord> records(const std::string& bytes, bool into) {
    const std::string name = (dir_ / "R.DAT").string();
    std::ofstream(name, std::ios::binary) << bytes;
    PosixFileHost file_files;
    RideFile file{file_files};
    file.open_file(name, OpenMode::read);
    std::vector<RideRecord> result;
    // Stale strings longer than any field read here.
    RideRecord ride{std::string(300, 'x'), 9, 9, 9, 9, 9, std::string(300, 'y')};
    while (!file.at_end()) {
      if (into) {
        file.read_record(ride);
        result.push_back(ride);
      } else {
        result.push_back(file.read_record());
      }
    }
    file.close_file();
    return result;
  }

  TempDirectory temp_;
  const fs::path dir_ = temp_.path();
};

// One row per kind of quoted text: the bytes of one record, its date and
// comments as read.
TEST_F(ReadRecordInto, QuotedTexts) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string date, comments;
  };
  const Case cases[] = {
      {"plain", "\"6-12-91\",1,2,3,4,5,\"Sunny\"\r\n", "6-12-91", "Sunny"},
      {"empty texts", "\"\",1,2,3,4,5,\"\"\r\n", "", ""},
      {"blanks after the quote", "\"d\"  ,1,2,3,4,5,\"c\"  \r\n", "d", "c"},
      {"zero byte inside", "\"d\0e\",1,2,3,4,5,\"c\0\"\r\n"s, "de", "c"},
      {"zero byte after the quote", "\"d\"\0,1,2,3,4,5,\"c\"\r\0\n"s, "d", "c"},
      {"CR without LF", "\"d\",1,2,3,4,5,\"c\"\rx,1,2,3,4,5,\"\"\r\n", "d", "c"},
      {"no closing quote", "\"d\",1,2,3,4,5,\"comm", "d", "comm"},
      {"end byte inside", "\"d\",1,2,3,4,5,\"co\x1amm\"\r\n", "d", "co"},
  };
  for (const Case& c : cases) {
    const std::vector<RideRecord> into = records(c.bytes, true);
    ASSERT_FALSE(into.empty()) << c.name;
    EXPECT_EQ(into[0].date, c.date) << c.name;
    EXPECT_EQ(into[0].comments, c.comments) << c.name;
    EXPECT_EQ(into[0].total_time, 5.0f) << c.name;
    EXPECT_EQ(into, records(c.bytes, false)) << c.name;
  }
}

// A first record long enough to put the 64 KiB buffer's end at every byte
// of the second record's texts and of the line end after them.
TEST_F(ReadRecordInto, TextsCutByTheBufferEnd) {
  const std::string second = "\"6-12-91\",1,2,3,4,5,\"Sunny, warm\"\r\n\"x\",0,0,0,0,0,\"\"\r\n";
  const std::string first_fixed = "\"a\",1,2,3,4,5,\"\"\r\n";
  const std::size_t buffer = std::size_t{64} << 10;
  const std::vector<RideRecord> expected = {
      {"6-12-91", 1, 2, 3, 4, 5, "Sunny, warm"}, {"x", 0, 0, 0, 0, 0, ""}};
  for (std::size_t cut = 0; cut <= second.size(); ++cut) {
    const std::size_t padding = buffer - cut - first_fixed.size();
    const std::string bytes =
        "\"a\",1,2,3,4,5,\"" + std::string(padding, 'p') + "\"\r\n" + second;
    for (const bool into : {true, false}) {
      const std::vector<RideRecord> read = records(bytes, into);
      ASSERT_EQ(read.size(), 3u) << cut;
      EXPECT_EQ(read[0].comments.size(), padding) << cut;
      EXPECT_EQ(read[1], expected[0]) << cut << " into " << into;
      EXPECT_EQ(read[2], expected[1]) << cut << " into " << into;
    }
  }
}

}  // namespace
}  // namespace velotrak
