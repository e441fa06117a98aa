/*
 * Checks the DOS-style directory listing from its parts up to the printed screen: how an entry
 * becomes a fixed-width field, how a name is matched, how a typed pattern is split or refused, and
 * what list_files prints. The first three are called directly with tables of cases. The ListFiles
 * tests fill a FakeHost, print to a blank TextScreen and compare whole rows padded to 80 columns,
 * along with the cursor position, so a missing or extra line end shows up. Each test builds its
 * own host and screen, so none depends on another.
 */
#include "devices/directory_listing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "devices/listing_test_screen.h"
#include "failure.h"

namespace velotrak {
namespace {

// A directory with fixed entries in a fixed order and a fixed free space.
class FakeHost : public DirectoryHost {
 public:
  std::string cwd = "/home/rider/rides";
  std::vector<DirectoryEntry> entries;
  std::uint64_t free = 1456128;
  // The directory last passed to read_directory, so a test can tell it apart from the `cwd`
  // printed as the header.
  std::string searched;

  std::string current_directory() override { return cwd; }
  // Passes on each entry unfiltered and in stored order, so hiding, matching and line breaks in
  // the output are the listing's own work.
  void read_directory(const std::string& directory,
                      const std::function<void(const DirectoryEntry&)>& each) override {
    searched = directory;
    for (const DirectoryEntry& entry : entries) each(entry);
  }
  std::uint64_t free_bytes(const std::string&) override { return free; }
};

DirectoryEntry file(std::string name) { return {std::move(name), false, false}; }
// With `writable` false the directory's field carries no <DIR> mark and looks like a plain file's.
DirectoryEntry dir(std::string name, bool writable = true) {
  return {std::move(name), true, writable};
}

// A field is 18 columns: 8 for the name, the dot, 3 for the extension, then 6 that hold "<DIR> "
// or blanks. The name splits at its first dot and both parts are cut to fit: "archive.tar.gz"
// gives "archive " and "tar", and ".." gives an empty name with "." as its extension. Without a
// dot in the name, column 9 stays blank.
TEST(EntryField, FieldRule) {
  struct Row {
    DirectoryEntry entry;
    const char* field;
  };
  const std::vector<Row> rows = {
      {file("RIDEINFO.DAT"), "RIDEINFO.DAT      "},
      {file("BIKE.91"), "BIKE    .91       "},
      {dir("."), "        .   <DIR> "},
      {dir(".."), "        ..  <DIR> "},
      {file("README"), "README            "},
      {file("verylongname.text"), "verylong.tex      "},
      {file("a.b.c"), "a       .b.c      "},
      {file("archive.tar.gz"), "archive .tar      "},
      {dir("sub"), "sub         <DIR> "},
      {dir("readonly", false), "readonly          "},
      {file("noext."), "noext   .         "},
  };
  for (const Row& r : rows) EXPECT_EQ(entry_field(r.entry), r.field) << r.entry.name;
}

// Matching uses the whole name, not the cut field: "ride.data" would be shown as "ride    .dat",
// yet "*.DAT" does not select it.
TEST(NameMatches, Patterns) {
  struct Row {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // clang-format off
  const std::vector<Row> rows = {
      {"*.*", "RideInfo.dat", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.*", "a.b.c", true},
      {"*.DAT", "RideInfo.dat", true},   // letters in either case
      {"*.DAT", "ride.data", false},
      {"*.DAT", "RideInfo", false},
      {"RIDE????.DAT", "RideInfo.dat", true},
      {"RIDE????.DAT", "Ride.dat", true},  // "?" also matches nothing at the end
      {"RIDE?.DAT", "RideInfo.dat", false},
      {"BIKE.9?", "BIKE.91", true},
      {"BIKE.9?", "BIKE.9", true},
      {"BIKE.9?", "BIKE.912", false},
      {"R*X.DAT", "RideInfo.dat", true},  // nothing after "*" counts
      {"*", "README", true},              // no extension in the pattern: none in the name
      {"*", "a.txt", false},
      {"*.", "README", true},
      {"README", "readme", true},
      {"README", "READMEX", false},
      {"READ", "README", false},
      {"*.*", "", true},
  };
  // clang-format on
  for (const Row& r : rows)
    EXPECT_EQ(name_matches(r.pattern, r.name), r.matches) << r.pattern << " " << r.name;
}

// The last slash or backslash ends the directory. Without one the directory is ".", and an empty
// last part means "*.*".
TEST(ListingPattern, DirectoryAndLastPart) {
  struct Row {
    const char* pattern;
    const char* directory;
    const char* name;
  };
  // clang-format off
  const std::vector<Row> rows = {
      {"*.*", ".", "*.*"},   {"", ".", "*.*"},         {"rides/*.dat", "rides", "*.dat"},
      {"rides\\", "rides", "*.*"}, {"\\*.*", "/", "*.*"}, {"/tmp/x/BIKE.9?", "/tmp/x", "BIKE.9?"},
  };
  // clang-format on
  for (const Row& r : rows) {
    const ListingPattern parsed = parse_listing_pattern(r.pattern);
    EXPECT_EQ(parsed.directory, r.directory) << r.pattern;
    EXPECT_EQ(parsed.name, r.name) << r.pattern;
  }
}

// A single letter before the colon is taken as a drive and gives DeviceUnavailable, while "ab:c"
// is just a bad name. A second dot is refused in a pattern, although "*.*" matches a file called
// "a.b.c".
TEST(ListingPattern, Failures) {
  struct Row {
    std::string pattern;
    ErrorCode code;
  };
  // clang-format off
  const std::vector<Row> rows = {
      {"a+b", ErrorCode::BadFileName},   {"a,b", ErrorCode::BadFileName},  {"a;b", ErrorCode::BadFileName},
      {"a<b", ErrorCode::BadFileName},   {"a=b", ErrorCode::BadFileName},  {"a]b", ErrorCode::BadFileName},
      {"a|b", ErrorCode::BadFileName},   {"\"a", ErrorCode::BadFileName},  {"a\tb", ErrorCode::BadFileName},
      {"ab:c", ErrorCode::BadFileName},  {"a.b.c", ErrorCode::BadFileName}, {"x/..", ErrorCode::BadFileName},
      {"C:*.*", ErrorCode::DeviceUnavailable},
  };
  // clang-format on
  for (const Row& r : rows) {
    EXPECT_EQ(failure_of([&] { parse_listing_pattern(r.pattern); }), r.code) << r.pattern;
  }
}

// Four fields fill 72 columns and the line ends after the fourth. The line end that closes the
// entries then comes on top of it, which leaves row 3 empty.
TEST(ListFiles, FourEntriesLeaveAnEmptyLineBeforeTheFreeSpace) {
  FakeHost host;
  host.entries = {dir("."), dir(".."), file("RIDEINFO.DAT"), file("BIKE.91")};
  TextScreen screen = blank_screen();
  list_files(screen, "*.*", host);
  EXPECT_EQ(screen.row_text(1), row("/home/rider/rides"));
  EXPECT_EQ(screen.row_text(2),
            row("        .   <DIR>         ..  <DIR> RIDEINFO.DAT      BIKE    .91       "));
  EXPECT_EQ(screen.row_text(3), row(""));
  EXPECT_EQ(screen.row_text(4), row(" 1456128 Bytes free"));
  EXPECT_EQ(screen.cursor_row(), 5);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(host.searched, ".");
}

// Eight entries less the two whose names begin with a dot (other than "." and "..") leave six:
// four on row 2, two on row 3. The last line is not full, so no empty row comes before the free
// space.
TEST(ListFiles, HiddenEntriesAreLeftOutAndLinesBreakAfterFour) {
  FakeHost host;
  host.entries = {dir("."),         dir(".."),
                  file(".profile"), file("RideInfo.dat"),
                  dir(".cache"),    file("long name.backup"),
                  dir("ro", false), file("x.tar.gz")};
  TextScreen screen = blank_screen();
  list_files(screen, "*.*", host);
  EXPECT_EQ(screen.row_text(2),
            row("        .   <DIR>         ..  <DIR> RideInfo.dat      long nam.bac      "));
  EXPECT_EQ(screen.row_text(3), row("ro                x       .tar      "));
  EXPECT_EQ(screen.row_text(4), row(" 1456128 Bytes free"));
  EXPECT_EQ(screen.cursor_row(), 5);
}

TEST(ListFiles, PatternSelectsEntries) {
  FakeHost host;
  host.entries = {dir("."), file("RideInfo.dat"), file("BIKE.91"), file("old.dat"),
                  file("notes.txt")};
  TextScreen screen = blank_screen();
  list_files(screen, "*.DAT", host);
  EXPECT_EQ(screen.row_text(2), row("RideInfo.dat      old     .dat      "));
  EXPECT_EQ(screen.row_text(3), row(" 1456128 Bytes free"));
}

// The header is printed before the search fails, so the cursor is left on row 2 and no free space
// line follows.
TEST(ListFiles, NothingMatchingIsFileNotFoundAfterTheHeader) {
  FakeHost host;
  host.entries = {dir("."), dir(".."), file(".hidden")};
  TextScreen screen = blank_screen();
  EXPECT_EQ(failure_of([&] { list_files(screen, "*.DAT", host); }), ErrorCode::FileNotFound);
  EXPECT_EQ(screen.row_text(1), row("/home/rider/rides"));
  EXPECT_EQ(screen.row_text(2), row(""));
  EXPECT_EQ(screen.cursor_row(), 2);
}

// The pattern is checked before the header is printed, so row 1 stays blank.
TEST(ListFiles, BadPatternPrintsNothing) {
  FakeHost host;
  host.entries = {dir(".")};
  TextScreen screen = blank_screen();
  EXPECT_EQ(failure_of([&] { list_files(screen, "a;b", host); }), ErrorCode::BadFileName);
  EXPECT_EQ(screen.row_text(1), row(""));
}

TEST(ListFiles, FreeSpaceInFull) {
  struct Row {
    std::uint64_t free;
    const char* line;
  };
  // 5 << 30 is 5368709120, past what 32 bits hold, so a narrower count on the way to the screen
  // would change the digits.
  for (const Row& r : {Row{0, " 0 Bytes free"}, Row{2147483647ull, " 2147483647 Bytes free"},
                       Row{5ull << 30, " 5368709120 Bytes free"}}) {
    FakeHost host;
    host.entries = {file("A")};
    host.free = r.free;
    TextScreen screen = blank_screen();
    list_files(screen, "*.*", host);
    EXPECT_EQ(screen.row_text(3), row(r.line));
  }
}

TEST(ListFiles, ControlBytesInNamesShowAsGlyphs) {
  FakeHost host;
  // The literal is split because a hex escape takes in every hex digit after it: "\x0cb" would be
  // read as one escape.
  host.cwd =
      "/tmp/a\x0c"
      "b";
  // The line feed and carriage return each take one column of the field, so "x\ny" is padded with
  // five blanks to 8. If the screen acted on them, the second entry would not start at column 19.
  host.entries = {file("x\ny.z\rw"), file("next")};
  TextScreen screen = blank_screen();
  list_files(screen, "*.*", host);
  EXPECT_EQ(screen.row_text(1), row("/tmp/a\x0c"
                                    "b"));
  EXPECT_EQ(screen.row_text(2), row("x\ny     .z\rw      next              "));
  EXPECT_EQ(screen.row_text(3), row(" 1456128 Bytes free"));
}

TEST(ListFiles, LongListingScrollsTheWindowWithoutWaiting) {
  FakeHost host;
  for (int i = 1; i <= 100; ++i) host.entries.push_back(file("F" + std::to_string(i) + ".DAT"));
  TextScreen screen = blank_screen();
  screen.print_text("header band", true);
  screen.set_text_window(5, 25);
  list_files(screen, "*.*", host);
  // Header, 25 lines of entries, an empty line and the free space: the
  // window rows 5 to 25 scroll, the rows above it stay.
  EXPECT_EQ(screen.row_text(1), row("header band"));
  EXPECT_EQ(screen.row_text(22),
            row("F97     .DAT      F98     .DAT      F99     .DAT      F100    .DAT      "));
  EXPECT_EQ(screen.row_text(23), row(""));
  EXPECT_EQ(screen.row_text(24), row(" 1456128 Bytes free"));
  EXPECT_EQ(screen.row_text(25), row(""));
  EXPECT_EQ(screen.cursor_row(), 25);
}

}  // namespace
}  // namespace velotrak
