/*
 * Lists real temporary directories with list_files through a PosixDirectoryHost and reads the
 * result back from a text screen. The fixture makes the entries on disk, so names, marks and the
 * free-space line come from the file system itself. A missing directory has to end in a failure
 * instead of an empty list.
 */
#include "host/posix_directory_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include "devices/listing_test_screen.h"
#include "failure.h"
#include "temp_directory.h"

namespace velotrak {
namespace {

class RealDirectory : public ::testing::Test {
 protected:
  void touch(const std::string& name) { std::ofstream(dir_ + "/" + name) << "x"; }
  TempDirectory temp_;
  // Initialised from temp_, so it must stay declared after it.
  const std::string dir_ = temp_.path().string();
};

TEST_F(RealDirectory, ListsTheEntriesWithTheirMarks) {
  touch("RIDEINFO.DAT");
  touch("verylongname.text");
  touch("a.b.c");
  touch(".hidden");
  ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("nowhere", (dir_ + "/dangling").c_str()), 0);

  TextScreen screen = blank_screen();
  PosixDirectoryHost host;
  list_files(screen, dir_ + "/*.*", host);
  // The heading shows the process's current directory, not the listed dir_, cut to the 80 columns
  // of a row.
  EXPECT_EQ(screen.row_text(1), row(host.current_directory().substr(0, 80)));
  // Seven entries in the host's order: four on row 2, three on row 3.
  std::multiset<std::string> fields;
  // The order depends on the file system, so the fields are compared as a multiset. Each is 18
  // columns wide: field 2 starts at column 36. The blank fourth field of row 3 is skipped.
  for (int r = 2; r <= 3; ++r) {
    const std::string text = screen.row_text(r);
    for (int i = 0; i < 4; ++i) {
      const std::string field = text.substr(static_cast<std::size_t>(i) * 18, 18);
      if (field != std::string(18, ' ')) fields.insert(field);
    }
  }
  // Names are cut to 8 and 3 characters and split at the first dot, so "a.b.c" becomes "a" and
  // ".b.c". ".hidden" is left out, and the dangling link is listed without a <DIR> mark.
  const std::multiset<std::string> expected = {
      "        .   <DIR> ", "        ..  <DIR> ", "RIDEINFO.DAT      ", "verylong.tex      ",
      "a       .b.c      ", "sub         <DIR> ", "dangling          "};
  EXPECT_EQ(fields, expected);
  const std::string free_line = screen.row_text(4);
  EXPECT_EQ(free_line[0], ' ');
  EXPECT_NE(free_line.find(" Bytes free"), std::string::npos);
  // From column 1 on there are only digits up to " Bytes free"; the number itself differs from
  // machine to machine.
  EXPECT_EQ(free_line.find_first_not_of("0123456789", 1), free_line.find(" Bytes free"));
  EXPECT_EQ(screen.cursor_row(), 5);
}

TEST_F(RealDirectory, MissingDirectoryIsFileNotFound) {
  TextScreen screen = blank_screen();
  EXPECT_EQ(failure_of([&] {
              PosixDirectoryHost host;
              list_files(screen, dir_ + "/none/*.*", host);
            }),
            ErrorCode::FileNotFound);
}

}  // namespace
}  // namespace velotrak
