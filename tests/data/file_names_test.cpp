#include "data/file_names.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include "temp_directory.h"

namespace velotrak {
namespace {

namespace fs = std::filesystem;

struct NameCase {
  const char* name;
  bool valid;
};

class FileNameCheckTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameCheckTest, Checks) {
  EXPECT_EQ(is_valid_file_name(GetParam().name), GetParam().valid) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameCheckTest,
    ::testing::Values(
        NameCase{"RideInfo.dat", true}, NameCase{"rides", true}, NameCase{".dat", true},
        NameCase{"C:RIDES.DAT", true}, NameCase{"c:\\log\\rides.dat", true},
        NameCase{"old.logs/rides.dat", true}, NameCase{"my rides.dat", true},
        NameCase{"caf\x82.dat", true}, NameCase{"a-b_c~!@#$%^&().'{}", true},
        NameCase{"a.b.dat", false}, NameCase{"dir\\a.b.dat", false}, NameCase{"..", false},
        NameCase{"a\"b", false}, NameCase{"a+b", false}, NameCase{"a,b", false},
        NameCase{"a;b", false}, NameCase{"a<b", false}, NameCase{"a=b", false},
        NameCase{"a>b", false}, NameCase{"a[b", false}, NameCase{"a]b", false},
        NameCase{"a|b", false}, NameCase{"a*b", false}, NameCase{"a?b", false},
        NameCase{"a\tb", false}, NameCase{"a\x1f", false}, NameCase{":ab", false},
        NameCase{"ab:", false}, NameCase{"C:a:b", false}));

class ResolveTest : public ::testing::Test {
 protected:
  static void touch(const std::string& name) { std::ofstream(name).put('x'); }

  TempDirectory temp_{true};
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
