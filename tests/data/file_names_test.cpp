/*
 * Checks two rules for data file names given as text: which names are valid, and which two
 * spellings mean the same file. Both are tables of cases, and no file is opened.
 */
#include "data/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace velotrak {
namespace {

struct NameCase {
  const char* name;
  bool valid;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << '"' << c.name << (c.valid ? "\" valid" : "\" invalid");
}

class FileNameCheckTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameCheckTest, Checks) {
  EXPECT_EQ(is_valid_file_name(GetParam().name), GetParam().valid) << GetParam().name;
}

// Each part of a path may hold one dot, so "old.logs/rides.dat" passes and "a.b.dat" fails. A
// colon is accepted only after a single leading letter, as in "C:RIDES.DAT"; "ab:" and "C:a:b"
// fail.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameCheckTest,
    // clang-format off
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

// clang-format on
TEST(SameFileName, NamesOfOneFile) {
  // Case, the kind and number of separators, "." parts and the drive prefix make no difference. A
  // leading separator does: "/RideInfo.dat" is not "RideInfo.dat".
  const struct {
    const char* a;
    const char* b;
    bool same;
    // clang-format off
  } cases[] = {
      {"RideInfo.dat", "RideInfo.dat", true},  {"RideInfo.dat", "rideinfo.DAT", true},
      {"RideInfo.dat", "./RideInfo.dat", true}, {"bikes/BIKE.91", "bikes\\\\bike.91", true},
      {"bikes//./BIKE.91", "BIKES/BIKE.91", true}, {"C:RIDES.DAT", "rides.dat", true},
      {"c:\\log\\rides.dat", "/log/rides.dat", true}, {"RideInfo.dat", "RideInfo.da", false},
      {"RideInfo.dat", "bikes/RideInfo.dat", false}, {"/RideInfo.dat", "RideInfo.dat", false},
      {"a/b", "ab", false},                    {"caf\x82.dat", "CAF\x82.DAT", true},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(same_file_name(c.a, c.b), c.same) << c.a << " / " << c.b;
    // The comparison must give the same answer with its arguments swapped.
    EXPECT_EQ(same_file_name(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace velotrak
