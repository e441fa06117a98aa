// Lines read by read_line against a byte-by-byte model of the line rules:
// the fast route that takes whole lines from the buffer (and keeps the CR
// positions of one 64-byte group between lines) must give exactly what the
// rules give, wherever the CR, LF, 0x00 and 0x1A bytes fall against the
// groups and the 64 KiB blocks. The form that reads into the caller's
// string gives what the returning form gives.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/ride_file.h"
#include "host/posix_file_host.h"
#include "failure.h"
#include "temp_directory.h"

namespace velotrak {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr std::size_t kBlock = std::size_t{64} << 10;  // the reader's block size
const std::string kFailed = "<Input past end of file>";

// The rules, one byte at a time: the data ends at the first 0x1A; 0x00 is
// passed over by the line reader and by at_end (a rest of 0x00 bytes only is
// the end); a CR ends the line and takes an LF right after it (0x00 between
// them passed over), unless it follows an LF, when it is part of the line.
std::vector<std::string> model_lines(const std::string& bytes) {
  const std::string data = bytes.substr(0, bytes.find('\x1a'));
  std::size_t pos = 0;
  const auto peek = [&]() -> int {
    while (pos < data.size() && data[pos] == '\0') ++pos;
    return pos < data.size() ? static_cast<unsigned char>(data[pos]) : -1;
  };
  std::vector<std::string> lines;
  while (peek() >= 0) {
    std::string line;
    bool after_lf = false;
    for (int c; (c = peek()) >= 0;) {
      ++pos;
      if (c == '\r' && !after_lf) {
        if (peek() == '\n') ++pos;
        break;
      }
      line += static_cast<char>(c);
      after_lf = c == '\n';
    }
    lines.push_back(line);
  }
  return lines;
}

class ReadLineModel : public ::testing::Test {
 protected:

  // Every line until at_end, each read into one reused string (with `into`
  // false: returned by read_line()); a failed read ends them with kFailed.
  std::vector<std::string> file_lines(const std::string& bytes, bool into = true) {
    const std::string name = (dir_ / "L.DAT").string();
    std::ofstream(name, std::ios::binary) << bytes;
    PosixFileHost file_files;
    RideFile file{file_files};
    file.open_file(name, OpenMode::read);
    std::vector<std::string> lines;
    std::string line(300, 'x');  // stale content, longer than most lines read
    while (!file.at_end()) {
      const auto read = [&] {
        if (into) {
          file.read_line(line);
        } else {
          line = file.read_line();
        }
      };
      if (const auto code = failure_of(read)) {
        EXPECT_EQ(code, ErrorCode::InputPastEndOfFile);
        lines.push_back(kFailed);
        break;
      }
      lines.push_back(line);
    }
    file.close_file();
    return lines;
  }

  void expect_as_model(const std::string& bytes, const std::string& what) {
    const std::vector<std::string> expected = model_lines(bytes);
    const std::vector<std::string> got = file_lines(bytes);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i], expected[i]) << what << ", line " << i;
    }
  }

  TempDirectory temp_;
  const fs::path dir_ = temp_.path();
};

TEST_F(ReadLineModel, CrLfAtEveryPlaceOfAGroupAndAtTheBlockEdge) {
  // For each offset, one line whose CR stands at that offset of the file,
  // then short lines; the offsets cover every position around the 64-byte
  // groups and the end of the first block (CR last in the block, its LF in
  // the next one).
  for (std::size_t at : {0, 1, 62, 63, 64, 65, 127, 128, 191}) {
    const std::string bytes = std::string(at, 'a') + "\r\n" + "b\r\nc\r\n" + "\n\r\n";
    expect_as_model(bytes, "CR at " + std::to_string(at));
  }
  for (std::size_t at : {kBlock - 65, kBlock - 64, kBlock - 2, kBlock - 1, kBlock}) {
    const std::string bytes = std::string(at, 'a') + "\r\n" + std::string(100, 'b') + "\r\nend";
    expect_as_model(bytes, "CR at " + std::to_string(at));
  }
}

TEST_F(ReadLineModel, CrsOfTheBlockBeforeAreNotSeenInTheNext) {
  // The first block is full of short lines; the second block holds a few
  // bytes and no CR, so the buffer beyond them still has the old CRs.
  std::string bytes;
  while (bytes.size() < kBlock) bytes += "r\r\n";
  bytes.resize(kBlock);
  bytes += "tail without line end";
  expect_as_model(bytes, "short second block");
  expect_as_model(bytes + "\x1a\r\nhidden\r\n", "short second block and 0x1A");
  // Short lines in the first group (the last CR at 61), one line on to the
  // next block, then lines in that block's first group, with an LF at 62
  // but no CR at 61: the CRs of the old first group are not this one's.
  std::string across;
  for (int i = 0; i < 21; ++i) across += "r\r\n";
  across += std::string(kBlock - across.size(), 'y');
  across += "zz\r\nline\r\n" + std::string(52, 'q') + "\nw\r\n";
  expect_as_model(across, "first group of the next block");
}

TEST_F(ReadLineModel, RandomFilesReadAsTheRulesSay) {
  // Mostly ordinary bytes with the special ones at a rate that puts many of
  // them in every line; sizes across one and two block edges.
  std::mt19937 random(20240611);
  const std::string rare = "\r\n\r\n\r\r\n\n\0,\""s;
  for (int round = 0; round < 60; ++round) {
    const std::size_t size = round < 30 ? random() % 600 : kBlock - 300 + random() % (kBlock + 600);
    std::string bytes(size, 'x');
    for (char& c : bytes) {
      const unsigned pick = random() % 64;
      if (pick < rare.size()) c = rare[pick];
    }
    if (round % 10 == 9 && size > 0) bytes[random() % size] = '\x1a';
    if (round % 7 == 6) bytes += "\r\n\0\0"s;  // NULs after the last line end
    expect_as_model(bytes, "round " + std::to_string(round));
  }
}

// read_line into the caller's string gives the lines read_line() returns,
// with nothing left over from the string's earlier content.
TEST_F(ReadLineModel, IntoTheCallersStringAsTheReturningForm) {
  // Lines on both reading routes: whole lines in the buffer, an empty line,
  // a 0x00 to pass over, LF before CR, a line across the 64 KiB buffer end,
  // a last line without its end, then the 0x1A end of data.
  std::string long_line(70000, 'L');
  const std::string bytes = "\"a\",1,2,3,4,5,\"b\"\r\n"s + "\r\n" + "n\0ul\r\n"s + "lf\n\rcr\r\n" +
                            long_line + "\r\n" + "short\r\n" + "last" + "\x1a" + "hidden\r\n";
  const std::vector<std::string> expected = {"\"a\",1,2,3,4,5,\"b\"", "", "nul", "lf\n\rcr",
                                             long_line, "short", "last"};
  EXPECT_EQ(file_lines(bytes, false), expected);
  EXPECT_EQ(file_lines(bytes, true), expected);
}

TEST_F(ReadLineModel, LineAfterARecordStartsWhereTheRecordEnded) {
  // The record reader moves the position inside a group whose CRs the line
  // reader may have kept; the next line starts where the record ended.
  const std::string name = (dir_ / "M.DAT").string();
  std::ofstream(name, std::ios::binary)
      << "one\r\n\"d\",1,2,3,4,5,\"c\"\r\nthree\r\n\"e\",6,7,8,9,10,x\r\nfive\r\n";
  PosixFileHost file_files;
  RideFile file{file_files};
  file.open_file(name, OpenMode::read);
  std::string line;
  file.read_line(line);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(file.read_record().comments, "c");
  file.read_line(line);
  EXPECT_EQ(line, "three");
  EXPECT_EQ(file.read_record().total_time, 10.0f);
  file.read_line(line);
  EXPECT_EQ(line, "five");
  EXPECT_TRUE(file.at_end());
}

}  // namespace
}  // namespace velotrak
