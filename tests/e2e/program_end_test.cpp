// How a run begins with its data file and how it ends: quit, break (at the
// menu, the title and a pause, and the exact bytes of its end), the fatal
// error report, signals and runs without a terminal.

#include <signal.h>

#include <regex>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

class Quit : public VelotrakTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Quit, ClearsTheScreenAndGivesTheTerminalBack) {
  start_at_menu();
  s.send(GetParam());
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
  // What stood on the program's screen last: nothing, row 25 included.
  EXPECT_TRUE(left_alternate_screen_blank(s));
  EXPECT_TRUE(s.screen_blank()) << "no message after quitting\n" << s.dump();
  EXPECT_TRUE(terminal_given_back(s));
}

INSTANTIATE_TEST_SUITE_P(EitherCase, Quit, ::testing::Values("Q", "q"));

TEST_F(VelotrakTest, BreakAtTheMenuActsAtTheNextKey) {
  // Alt+Esc ends the title and leaves no key, so once the menu stands the
  // program waits in its key read. (After the "x" of start_at_menu the menu
  // can stand while the key read still has the "x" to take; a break that
  // comes then is acted on at once, before the menu waits again.)
  start_at_title();
  send_alt_esc(s, false);
  ASSERT_TRUE(wait_for_menu());
  s.kill(SIGINT);
  ASSERT_TRUE(s.settle());  // for what must not happen yet
  EXPECT_TRUE(menu_shown(s)) << "nothing visible until a key ends the wait";
  EXPECT_TRUE(s.running());

  s.send("x");
  int prompt = wait_for_closing_prompt(s);
  ASSERT_GT(prompt, 1) << s.dump();
  EXPECT_TRUE(s.row_is(prompt, kClosingPrompt));
  // "*Break*" stands at the cursor, which waited at row 23, column 1.
  EXPECT_TRUE(s.row_is(prompt - 1, "*Break*"));
  EXPECT_GT(row_starting_with(s, "Choice?:"), 0) << "the last screen stays readable\n" << s.dump();
  EXPECT_TRUE(s.running()) << "the prompt waits for a key";

  s.send("y");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
  EXPECT_TRUE(terminal_given_back(s));
}

TEST_F(VelotrakTest, BreakOnTheTitleScreenEndsAtOnce) {
  start_at_title();
  s.kill(SIGINT);
  int prompt = wait_for_closing_prompt(s);
  ASSERT_GT(prompt, 1) << s.dump();
  // The cursor stood below the version line.
  EXPECT_TRUE(s.row_is(prompt - 1, "*Break*"));
  EXPECT_GT(row_starting_with(s, std::string(34, ' ') + "Velotrak"), 0) << s.dump();
  s.send(" ");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
  EXPECT_TRUE(terminal_given_back(s));
}

// At the help screen's pause a break request shows nothing until a key ends
// the pause; then "*Break*" stands where the cursor was (row 25, column 1,
// after the hint's line end scrolled the work area) and the prompt follows.
TEST_F(VelotrakTest, BreakAtThePressAnyKeyPauseActsAtTheNextKey) {
  start_at_menu();
  s.send("H");
  // Once its frame stands the program waits in the pause.
  ASSERT_TRUE(s.wait_for([&] { return help_shown(s); }));
  s.kill(SIGINT);
  ASSERT_TRUE(s.settle());  // for what must not happen yet
  EXPECT_TRUE(s.alt_screen());
  EXPECT_TRUE(help_shown(s));
  EXPECT_TRUE(s.running());

  s.send("x");
  const int prompt = wait_for_closing_prompt(s);
  ASSERT_GT(prompt, 2) << s.dump();
  EXPECT_TRUE(s.row_is(prompt - 1, "*Break*")) << s.dump();
  EXPECT_TRUE(s.row_is(prompt - 2, "Press any key to continue...")) << s.dump();
  EXPECT_TRUE(s.running()) << "the prompt waits for a key";
  s.send("y");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The last bytes of a break end, exactly: "*Break*" with no line end before
// it, a line end and the prompt, and after the key (not shown) a line end.
TEST_F(VelotrakTest, BreakEndWritesThePromptBetweenLineEnds) {
  start_at_menu();
  // The signal is taken in the menu's wait, before the key can be read.
  s.kill(SIGINT);
  s.send("x");
  ASSERT_GT(wait_for_closing_prompt(s), 0);
  EXPECT_TRUE(ends_with(s.raw_output(), std::string("*Break*\r\n") + kClosingPrompt));
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
  EXPECT_TRUE(ends_with(s.raw_output(), std::string("*Break*\r\n") + kClosingPrompt + "\r\n"))
      << "raw tail: ["
      << s.raw_output().substr(s.raw_output().size() > 80 ? s.raw_output().size() - 80 : 0) << "]";
}

TEST_F(VelotrakTest, ShellThatCannotStartEndsWithTheReport) {
  s.set_env("COMSPEC", (s.dir().path() / "no-such-shell").string());
  start_at_menu();
  s.send("E");
  int prompt = wait_for_closing_prompt(s);
  ASSERT_GT(prompt, 2) << s.dump();
  EXPECT_TRUE(s.row_is(prompt, kClosingPrompt));
  EXPECT_TRUE(s.row_is(prompt - 1, ""));
  EXPECT_EQ(report_message_above(s, prompt), "Illegal function call") << s.dump();
  EXPECT_TRUE(s.running());

  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1)) << s.dump();
  EXPECT_TRUE(terminal_given_back(s));
}

TEST_F(VelotrakTest, DataFileCreatedEmptyWhenMissing) {
  ASSERT_FALSE(s.dir().exists("RideInfo.dat"));
  start_at_menu();
  EXPECT_EQ(s.dir().read_file("RideInfo.dat"), "");
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
  EXPECT_EQ(s.dir().read_file("RideInfo.dat"), "");
}

struct ExistingFile {
  const char* name;
  const char* file_name;
  std::string bytes;
};

void PrintTo(const ExistingFile& f, std::ostream* os) { *os << f.name; }

class ExistingDataFile : public VelotrakTest, public ::testing::WithParamInterface<ExistingFile> {};

TEST_P(ExistingDataFile, IsLeftAsItWas) {
  const ExistingFile& f = GetParam();
  s.dir().write_file(f.file_name, f.bytes);
  start_at_menu();
  s.send("q");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0));
  EXPECT_EQ(s.dir().read_file(f.file_name), f.bytes);
  // A name that differs only in case is the same file: no second one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.dir().path()),
                          std::filesystem::directory_iterator()),
            1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExistingDataFile,
    ::testing::Values(ExistingFile{"Rides", "RideInfo.dat",
                                   "\"03-07-1991\",31.5,1204.7,22.25,14.6,1.5,\"windy\"\r\n"
                                   "\"03-09-1991\",28,1226.9,22.2,15.1,1.47,\"\"\r\n"},
                      ExistingFile{"EndMarkAndNoFinalLineEnd", "RideInfo.dat",
                                   std::string("\"x\",1,2,3,4,5,\"y\"\x1a\"z\",1")},
                      ExistingFile{"OtherCase", "rideinfo.DAT", "\"a\",1,2,3,4,5,\"b\"\r\n"}),
    [](const ::testing::TestParamInfo<ExistingFile>& case_info) {
      return std::string(case_info.param.name);
    });

// A directory where the data file should be: it cannot be opened for
// appending (also not by root, unlike a write-protected directory).
TEST_F(VelotrakTest, DataFileThatCannotBeOpenedEndsBeforeTheMenu) {
  std::filesystem::create_directory(s.dir() / "RideInfo.dat");
  start_at_title();
  s.send("x");
  int prompt = wait_for_closing_prompt(s);
  ASSERT_GT(prompt, 2) << s.dump();
  EXPECT_TRUE(s.row_is(prompt - 1, ""));
  EXPECT_EQ(report_message_above(s, prompt), "Path/File access error") << s.dump();
  EXPECT_EQ(row_starting_with(s, "Choice?:"), 0) << "no menu\n" << s.dump();
  s.send("k");
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(1));
  EXPECT_TRUE(terminal_given_back(s));
}

class EndSignal : public VelotrakTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndSignal, EndsNormallyWithTheTerminalRestored) {
  s.dir().write_file("RideInfo.dat", "\"d\",1,2,3,4,5,\"c\"\r\n");
  start_at_menu();
  s.kill(GetParam());
  EXPECT_EQ(s.wait_exit(), ExitStatus::exit_code(0)) << s.dump();
  EXPECT_TRUE(terminal_given_back(s));
  EXPECT_EQ(s.dir().read_file("RideInfo.dat"), "\"d\",1,2,3,4,5,\"c\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& case_info) {
                           return std::string(case_info.param == SIGTERM ? "Term" : "Hangup");
                         });

// Without a terminal: stdin a pipe, stdout a file, no controlling terminal.
struct HeadlessInput {
  const char* name;
  std::string input;
};

void PrintTo(const HeadlessInput& input, std::ostream* os) { *os << input.name; }

class Headless : public ::testing::TestWithParam<HeadlessInput> {};

TEST_P(Headless, EndsNormallyWithNothingWritten) {
  ScratchDir dir;
  Environment env;
  env.set("TZ", "UTC");
  HeadlessResult result = run_headless(dir, GetParam().input, env);
  ASSERT_TRUE(result.status) << "timed out";
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(dir.read_file("RideInfo.dat"), "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, Headless,
                         ::testing::Values(HeadlessInput{"Quit", "q"},
                                           HeadlessInput{"NoInputAtAll", ""},
                                           HeadlessInput{"OtherKeysThenQuit", "x1\r\nq"},
                                           HeadlessInput{"HelpThenInputEnds", "h"},
                                           HeadlessInput{"HelpKeyThenQuit", "H q"}),
                         [](const ::testing::TestParamInfo<HeadlessInput>& case_info) {
                           return std::string(case_info.param.name);
                         });

TEST(HeadlessReport, GoesToStandardOutputWithoutWaiting) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "RideInfo.dat");
  HeadlessResult result = run_headless(dir, "x", Environment());
  ASSERT_TRUE(result.status) << "timed out: the program waited";
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  const std::regex report(
      "\r?\nPath/File access error in line No line number in module VELODATA at address "
      "[0-9A-F]{4}:[0-9A-F]{4}\r?\n");
  EXPECT_TRUE(std::regex_match(result.out, report)) << "stdout: [" << result.out << "]";
  EXPECT_EQ(result.out.find(kClosingPrompt), std::string::npos);
}

}  // namespace
}  // namespace velotrak::e2e
