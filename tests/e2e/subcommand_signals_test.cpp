// Every subcommand ends in good order on SIGINT, SIGTERM and SIGHUP, with
// the shell's status for the signal; a wait for the data file's lock is
// said on standard error after a second, and a signal ends it too.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kRide = "\"6-12-91\",25.5,1234.5,20.25,13.5,1.5,\"Sunny\"\r\n";

// The program started with `args`, standard input a pipe held open here,
// standard output and error in files of `dir`.
struct Running {
  pid_t pid = -1;
  int input = -1;

  Running(const ScratchDir& dir, const std::vector<std::string>& args,
          const std::vector<std::string>& env_extra = {}) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const std::string out = (dir / "out").string(), err = (dir / "err").string();
    pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[0], 0);
      ::close(fds[0]);
      ::close(fds[1]);
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
      for (const std::string& setting : env_extra) {
        if (setting.starts_with("RLIMIT_AS=")) {
          const rlim_t bytes = std::stoull(setting.substr(10));
          const rlimit limit{bytes, bytes};
          ::setrlimit(RLIMIT_AS, &limit);
        } else {
          ::putenv(const_cast<char*>(setting.c_str()));
        }
      }
      std::vector<char*> argv;
      static std::string binary = velotrak_binary();
      argv.push_back(binary.data());
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fds[0]);
    input = fds[1];
  }
  ~Running() {
    if (input >= 0) ::close(input);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  int wait_status() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
};

// Waits up to 10 s for the file to hold `text`.
bool wait_for_text(const ScratchDir& dir, const std::string& file, const std::string& text) {
  for (int i = 0; i < 1000; ++i) {
    if (dir.read_file(file).value_or("").find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct SignalCase {
  int signal_number;
  int status;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.status; }

class SubcommandSignal : public ::testing::TestWithParam<SignalCase> {};

// check reading a pipe that sends one ride, then nothing: the signal ends
// it at once with its status, and no finding or summary half written.
TEST_P(SubcommandSignal, EndsTheReadWithTheShellsStatus) {
  ScratchDir dir;
  Running check(dir, {"check", "-"});
  ASSERT_EQ(::write(check.input, kRide.data(), kRide.size()), static_cast<ssize_t>(kRide.size()));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(check.pid, GetParam().signal_number);
  EXPECT_EQ(check.wait_status(), GetParam().status);
  EXPECT_EQ(dir.read_file("out"), "");
  EXPECT_EQ(dir.read_file("err"), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, SubcommandSignal,
                         ::testing::Values(SignalCase{SIGINT, 130}, SignalCase{SIGTERM, 143},
                                           SignalCase{SIGHUP, 129}),
                         [](const auto& case_info) {
                           return std::to_string(case_info.param.status);
                         });

// edit's save waits for the lock another program holds: said after a
// second; SIGTERM then ends it, nothing written, the edited copy kept.
TEST(LockWait, IsSaidAndEndsOnASignal) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", kRide);
  dir.write_file("editor.sh", "#!/bin/sh\nsed -i 's/Sunny/Windy/' \"$1\"\n");
  fs::permissions(dir / "editor.sh", fs::perms::owner_all);
  const int held = ::open((dir / "RideInfo.dat").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Running edit(dir, {"edit"},
               {"EDITOR=" + (dir / "editor.sh").string(), "TMPDIR=" + dir.path().string()});
  EXPECT_TRUE(
      wait_for_text(dir, "err", "velotrak: waiting for RideInfo.dat: another program holds it\n"))
      << dir.read_file("err").value_or("");
  ::kill(edit.pid, SIGTERM);
  EXPECT_EQ(edit.wait_status(), 143);
  ::close(held);
  EXPECT_EQ(dir.read_file("RideInfo.dat"), kRide);
  const std::string err = dir.read_file("err").value_or("");
  EXPECT_NE(err.find("ended by a signal; nothing written; the edited copy is kept as "),
            std::string::npos)
      << err;
}

// A line longer than the memory the program may have: "out of memory",
// status 1, whatever the subcommand.
TEST(OutOfMemory, IsSaidAndStatusOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
#endif
#endif
  ScratchDir dir;
  dir.write_file("RideInfo.dat", "\"" + std::string(std::size_t{60} << 20, 'x') + "\r\n");
  Running check(dir, {"check"}, {"RLIMIT_AS=" + std::to_string(std::size_t{48} << 20)});
  EXPECT_EQ(check.wait_status(), 1);
  EXPECT_EQ(dir.read_file("err"), "velotrak: out of memory\n");
}

}  // namespace
}  // namespace velotrak::e2e

namespace velotrak::e2e {
namespace {

std::string installed_shell() {
  for (const char* path : {"/bin/bash", "/usr/bin/bash"}) {
    if (fs::exists(path)) return path;
  }
  return "";
}

bool screen_holds(const TerminalSession& s, const std::string& text) {
  for (int row = 1; row <= s.rows(); ++row) {
    if (s.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Whether a row below the first one holding `text` starts with the
// shell's prompt "$ ".
bool prompt_below(const TerminalSession& s, const std::string& text) {
  int row = 1;
  while (row <= s.rows() && s.row_text(row).find(text) == std::string::npos) ++row;
  for (++row; row <= s.rows(); ++row) {
    if (s.row_text(row).starts_with("$ ")) return true;
  }
  return false;
}

// Ctrl+Z while the editor runs, under a shell with job control: the editor
// and edit stop together and the shell has the terminal again; fg
// continues both, and the edit is saved.
TEST(JobControl, CtrlZStopsTheEditorAndEditAndFgContinuesBoth) {
  if (installed_shell().empty()) GTEST_SKIP() << "no bash";
  TerminalSession s;
  s.dir().write_file("RideInfo.dat", kRide);
  s.dir().write_file("editor.sh",
                     "#!/bin/sh\nsed -i 's/Sunny/Windy/' \"$1\"\necho editing; read line\n");
  fs::permissions(s.dir() / "editor.sh", fs::perms::owner_all);
  s.set_argv({installed_shell(), "--norc", "--noprofile", "-i"});
  s.set_env("PS1", "$ ");
  s.set_env("EDITOR", (s.dir() / "editor.sh").string());
  s.set_env("TMPDIR", s.dir().path().string());
  s.start();
  s.send("cd " + s.dir().path().string() + " && " + velotrak_binary() + " edit\r");
  ASSERT_TRUE(
      s.wait_until([&] { return screen_holds(s, "editing"); }, kDefaultTimeout, "the editor"))
      << s.dump();
  s.send("\x1a");
  ASSERT_TRUE(s.wait_until([&] { return screen_holds(s, "Stopped"); }, kDefaultTimeout, "stopped"))
      << s.dump();
  // Keys typed before the shell's prompt is back may be flushed as its line
  // editor takes the terminal again: fg only once the prompt stands below
  // the job's report.
  ASSERT_TRUE(
      s.wait_until([&] { return prompt_below(s, "Stopped"); }, kDefaultTimeout, "the prompt"))
      << s.dump();
  s.send("fg\r");
  // The editor goes on reading its line once it has the terminal again; a
  // key that arrives while the terminal changes hands may be lost, so Enter
  // is typed again until the save is reported (a spare Enter reaches the
  // shell as an empty command).
  bool saved = false;
  for (int attempt = 0; attempt < 20 && !saved; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.send("\r");
    saved = static_cast<bool>(
        s.wait_until([&] { return screen_holds(s, "1 ride saved"); }, Millis(1500), "the save"));
  }
  ASSERT_TRUE(saved) << s.dump();
  EXPECT_EQ(s.dir().read_file("RideInfo.dat"),
            "\"6-12-91\",25.5,1234.5,20.25,13.5,1.5,\"Windy\"\r\n");
  s.send("exit\r");
}

}  // namespace
}  // namespace velotrak::e2e
