// The command line of the real program: --help and --version touch no file
// and no terminal, a command line that cannot be taken is refused with two
// lines and status 2, and a terminal that cannot address the cursor is
// refused before anything is touched.

#include <filesystem>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

const char kTryHelp[] = "Try 'velotrak --help' for more information.\n";

HeadlessResult run_with(const ScratchDir& dir, std::vector<std::string> args,
                        const std::string& input = "") {
  args.insert(args.begin(), velotrak_binary());
  return run_headless(dir, input, Environment(), std::move(args));
}

bool directory_empty(const ScratchDir& dir) { return std::filesystem::is_empty(dir.path()); }

class HelpAndVersion : public ::testing::TestWithParam<std::string> {};

TEST_P(HelpAndVersion, PrintAndExitWithoutTouchingAFile) {
  ScratchDir dir;
  const HeadlessResult result = run_with(dir, {GetParam()});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0));
  EXPECT_EQ(result.err, "");
  if (GetParam() == "--version" || GetParam() == "-V") {
    EXPECT_EQ(result.out, "velotrak 1.0\n");
  } else {
    EXPECT_EQ(result.out.rfind("Usage: velotrak", 0), 0u) << result.out;
    for (const char* word : {"stats", "export", "import", "--by", "--format", "--dry-run"}) {
      EXPECT_NE(result.out.find(word), std::string::npos) << word;
    }
  }
  EXPECT_TRUE(directory_empty(dir));
}

INSTANTIATE_TEST_SUITE_P(Options, HelpAndVersion,
                         ::testing::Values("--help", "-h", "--version", "-V"),
                         [](const auto& case_info) {
                           std::string name;
                           for (char c : case_info.param) {
                             if (c != '-') name += c;
                           }
                           return name;
                         });

struct Refused {
  const char* name;
  std::vector<std::string> args;
  std::string first_line;
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class RefusedCommandLine : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedCommandLine, TwoLinesStatusTwoAndNothingCreated) {
  ScratchDir dir;
  const HeadlessResult result = run_with(dir, GetParam().args);
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(2));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, GetParam().first_line + "\n" + kTryHelp);
  EXPECT_TRUE(directory_empty(dir));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedCommandLine,
    ::testing::Values(
        Refused{"UnknownOption", {"--x"}, "velotrak: unrecognized option '--x'"},
        Refused{"StrayArgument", {"x"}, "velotrak: unexpected argument 'x'"},
        Refused{"BadValue", {"stats", "--by", "day"}, "velotrak: invalid value 'day' for '--by'"},
        Refused{"ImportWithoutTrack", {"import"}, "velotrak: import needs RECORDING..."}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Without arguments the program is the one it always was: headless, from
// piped keys, it creates its data file and ends at Q.
TEST(CommandLine, NoArgumentsStartsTheRideLog) {
  ScratchDir dir;
  const HeadlessResult result = run_with(dir, {}, "xq");
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0));
  EXPECT_EQ(dir.read_file("RideInfo.dat"), "");
}

// TERM=dumb cannot show the screen: refused before the terminal (no mode
// change, no escape sequence) or any file is touched.
TEST(DumbTerminal, IsRefusedBeforeAnythingIsTouched) {
  TerminalSession s;
  s.set_env("TERM", "dumb");
  s.start();
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1));
  EXPECT_EQ(s.raw_output(), "velotrak: this terminal (TERM=dumb) cannot show the 80x25 screen\r\n");
  EXPECT_FALSE(s.dir().exists("RideInfo.dat"));
  auto settings = s.terminal_settings();
  ASSERT_TRUE(settings);
  EXPECT_TRUE(same_terminal_settings(s.initial_settings(), *settings));
}

// Without a terminal the program runs headless and TERM does not matter.
TEST(DumbTerminal, HeadlessRunsDoNotLookAtTerm) {
  ScratchDir dir;
  Environment env;
  env.set("TERM", "dumb");
  const HeadlessResult result = run_headless(dir, "xq", env);
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(dir.read_file("RideInfo.dat"), "");
}

}  // namespace
}  // namespace velotrak::e2e
