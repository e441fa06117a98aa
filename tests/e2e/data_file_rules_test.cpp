// The data file rules that keep rides whole where a file came from elsewhere:
// a last line without its line end, a zero-filled tail, and a name that is
// not a regular file.

#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "harness/velotrak_screens.h"
#include "ride_fixtures.h"

namespace velotrak::e2e {
namespace {

using namespace std::string_literals;

const char kFile[] = "RideInfo.dat";
const char kSunnyTyped[] = "6-12-91\r25.5\r1234.5\r20.25\r12.5\r1.5\rSunny\r";

class DataFileRules : public VelotrakTest {
 protected:
  std::string file() const { return s.dir().read_file(kFile).value_or("<missing>"); }

  // T with the default name, then the count line on row 5.
  ::testing::AssertionResult count_shows(int rides) {
    s.send("t");
    if (auto r = s.wait_for_text(10, "Enter the name of the file:? ", 1); !r) return r;
    s.send("\r");
    const std::string line =
        "There are  " + std::to_string(rides) + "  rides recorded in Rideinfo.dat.";
    auto shown = s.wait_for_text(5, line, 1);
    if (!shown) return shown << "\n" << s.dump();
    s.send(" ");
    return wait_for_menu();
  }
};

// A hand-edited file whose last line (with an unquoted comment) has no line
// end: the new ride gets its own line instead of being glued onto it.
TEST_F(DataFileRules, RideAfterALastLineWithoutLineEndStandsOnItsOwnLine) {
  const std::string old = "\"1-2-91\",30,1000,10,15,.6666667,Old";
  s.dir().write_file(kFile, old);
  start_at_menu();
  s.send("a");
  ASSERT_TRUE(s.wait_for_text(8, "Date of Ride:? ", 1));
  s.send(std::string(kSunnyTyped) + "END\r");
  ASSERT_TRUE(wait_for_menu());
  EXPECT_EQ(file(), old + "\r\n" + kSunnyRide);
  EXPECT_TRUE(count_shows(2));
}

// A tail of 0x00 bytes (a crash zero-filled it) ends the data: viewing and
// counting read to the last ride without a report.
TEST_F(DataFileRules, ZeroFilledTailIsTheEndOfTheData) {
  s.dir().write_file(kFile, kSunnyRide + std::string(3000, '\0'));
  start_at_menu();
  s.send("v");
  ASSERT_TRUE(s.wait_for_text(6, "Record # 1", 1)) << s.dump();
  s.send(" ");
  ASSERT_TRUE(s.wait_for_text(11, "*** There are no more entries ***", 1)) << s.dump();
  s.send(" ");
  ASSERT_TRUE(wait_for_menu());
  EXPECT_TRUE(count_shows(1));
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
}

// What is not a regular file is refused at the open, without a terminal: at
// start-up for the default name, by T for a name typed.
struct NotAFile {
  const char* name;
  std::string keys;  // after the title key
  void (*make)(const ScratchDir& dir);
};

void PrintTo(const NotAFile& c, std::ostream* os) { *os << c.name; }

void make_fifo(const ScratchDir& dir) { ASSERT_EQ(::mkfifo((dir / kFile).c_str(), 0600), 0); }
void link_to_zero(const ScratchDir& dir) {
  std::filesystem::create_symlink("/dev/zero", dir / kFile);
}
void link_named_zero(const ScratchDir& dir) {
  std::filesystem::create_symlink("/dev/zero", dir / "zero.dat");
}

class NotARegularFile : public ::testing::TestWithParam<NotAFile> {};

TEST_P(NotARegularFile, IsRefusedWithPathFileAccessError) {
  ScratchDir dir;
  GetParam().make(dir);
  Environment env;
  env.set("TZ", "UTC");
  HeadlessResult result = run_headless(dir, "x" + GetParam().keys, env);
  ASSERT_TRUE(result.status) << "timed out: the program kept on with a file that is none";
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1)) << result.out;
  EXPECT_TRUE(std::regex_search(result.out, std::regex("\nPath/File access error in line ")))
      << result.out;
  EXPECT_EQ(result.out.find(kClosingPrompt), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NotARegularFile,
    ::testing::Values(NotAFile{"FifoAtStartUp", "aday\r1\r2\r3\r4\r5\rc\rEND\rq", make_fifo},
                      NotAFile{"LinkToZeroAtStartUp", "q", link_to_zero},
                      NotAFile{"LinkToZeroCounted", "tzero.dat\rq", link_named_zero}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace velotrak::e2e
