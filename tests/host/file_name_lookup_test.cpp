/*
 * Matches typed file names against real directory entries, part by part and without regard to
 * case, and cuts the directory part from a path. The resolving tests create their files under
 * relative names, so the fixture's temporary directory has to be the working directory.
 */
#include "host/file_name_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_directory.h"

namespace velotrak {
namespace {

namespace fs = std::filesystem;

class ResolveTest : public ::testing::Test {
 protected:
  static void touch(const std::string& name) { std::ofstream(name).put('x'); }

  TempDirectory temp_{true};
  // Declared after temp_, because members are initialised in order and this one takes its path.
  const fs::path dir_ = temp_.path();
};

TEST_F(ResolveTest, MatchesEachPartIgnoringCase) {
  fs::create_directory("Logs");
  touch("Logs/RideInfo.dat");
  touch("Logs/zeta.dat");
  struct Row {
    const char* name;
    const char* path;
  };
  // Backslashes come out as slashes and the C: prefix is dropped, while a leading ./ stays.
  const Row rows[] = {
      {"Logs/RideInfo.dat", "Logs/RideInfo.dat"},
      {"logs/Rideinfo.dat", "Logs/RideInfo.dat"},
      {"LOGS\\RIDEINFO.DAT", "Logs/RideInfo.dat"},
      {"C:logs\\rideinfo.dat", "Logs/RideInfo.dat"},
      {"./LOGS/ZETA.DAT", "./Logs/zeta.dat"},
      // No entry: the rest stays as typed, so a new file keeps its name.
      {"LOGS\\NewFile.DAT", "Logs/NewFile.DAT"},
      {"NoDir\\logs\\x.dat", "NoDir/logs/x.dat"},
  };
  for (const Row& row : rows) EXPECT_EQ(resolve_file_name(row.name), row.path) << row.name;
}

TEST_F(ResolveTest, ExactNameFirstThenFirstInByteOrder) {
  touch("abc.dat");
  touch("aBc.dat");
  touch("ABC.dat");
  EXPECT_EQ(resolve_file_name("aBc.dat"), "aBc.dat");
  // No entry matches exactly, so byte order decides: 'A' (65) sorts before 'a' (97).
  EXPECT_EQ(resolve_file_name("Abc.dat"), "ABC.dat");
  EXPECT_EQ(resolve_file_name("ABC.DAT"), "ABC.dat");
}

TEST_F(ResolveTest, AbsolutePathsStartAtTheRoot) {
  touch("Rides.dat");
  EXPECT_EQ(resolve_file_name(dir_.string() + "/RIDES.DAT"), dir_.string() + "/Rides.dat");
  EXPECT_EQ(resolve_file_name("/TMP"), "/tmp");
}

TEST(DirectoryOf, Parts) {
  EXPECT_EQ(directory_of("x.dat"), "");
  EXPECT_EQ(directory_of("/x.dat"), "/");
  EXPECT_EQ(directory_of("a/b/x.dat"), "a/b");
}

}  // namespace
}  // namespace velotrak
