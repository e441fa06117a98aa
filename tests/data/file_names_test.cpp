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

}  // namespace
}  // namespace velotrak
