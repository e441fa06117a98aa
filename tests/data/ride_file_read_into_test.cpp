// read_line into the caller's string: the same lines as read_line(), with
// nothing left over from the string's earlier content.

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

class ReadLineInto : public ::testing::Test {
 protected:

  // Every line of the file, read with one of the two forms.
  std::vector<std::string> lines(const std::string& bytes, bool into) {
    const std::string name = (dir_ / "R.DAT").string();
    std::ofstream(name, std::ios::binary) << bytes;
    PosixFileHost file_files;
    RideFile file{file_files};
    file.open_file(name, OpenMode::read);
    std::vector<std::string> result;
    std::string line(300, 'x');  // stale content longer than any line
    while (!file.at_end()) {
      if (into) {
        file.read_line(line);
        result.push_back(line);
      } else {
        result.push_back(file.read_line());
      }
    }
    file.close_file();
    return result;
  }

  TempDirectory temp_;
  const fs::path dir_ = temp_.path();
};

TEST_F(ReadLineInto, GivesTheSameLinesAsTheReturningForm) {
  // Lines on both reading routes: whole lines in the buffer, an empty line,
  // a 0x00 to pass over, LF before CR, a line across the 64 KiB buffer end,
  // a last line without its end, then the 0x1A end of data.
  std::string long_line(70000, 'L');
  const std::string bytes = "\"a\",1,2,3,4,5,\"b\"\r\n"s + "\r\n" + "n\0ul\r\n"s + "lf\n\rcr\r\n" +
                            long_line + "\r\n" + "short\r\n" + "last" + "\x1a" + "hidden\r\n";
  const std::vector<std::string> expected = {"\"a\",1,2,3,4,5,\"b\"", "", "nul", "lf\n\rcr",
                                             long_line, "short", "last"};
  EXPECT_EQ(lines(bytes, false), expected);
  EXPECT_EQ(lines(bytes, true), expected);
}

}  // namespace
}  // namespace velotrak
