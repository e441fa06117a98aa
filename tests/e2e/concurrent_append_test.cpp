// Two velotrak processes adding rides to one data file at the same time,
// through the program's own ride entry: the file ends up holding every ride
// of both exactly once, as a whole line, each process's rides in the order
// it typed them. Also while a third process keeps replacing the file by
// rename, as velotrak edit saves (under the file's lock, the content copied
// to a new file that is renamed over it): every ride lands in the file the
// name refers to now, none in one that was replaced.
//
// Both run headless (no controlling terminal, standard input a pipe where
// every byte is one key) and are fed from one loop, so neither can finish
// before both have started.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/ride_file.h"
#include "harness/terminal_session.h"
#include "host/posix_file_host.h"

namespace velotrak::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRidesEach = 5000;
constexpr Millis kRunTimeout = 180s;

// One ride's keys and the line it must leave in the file. The date tells
// the process and the ride's number, so every line is unique; the numbers
// are chosen to be exact in seven digits, so their file form is known.
struct Ride {
  std::string keys;
  std::string line;
};

Ride make_ride(int process, int i) {
  char date[16];
  std::snprintf(date, sizeof date, "P%d-%05d", process, i);
  const int max_speed = i % 50;
  const int odometer = 1000 + i;  // typed with ".5"
  const int trip = i % 100;
  const int average = 10 + i % 20;  // typed with ".25"
  const int time = 1 + i % 7;
  const std::string comment =
      std::string(date) + " typed by process " + std::to_string(process) + " - a longer comment";

  Ride r;
  const std::string numbers[] = {std::to_string(max_speed), std::to_string(odometer) + ".5",
                                 std::to_string(trip), std::to_string(average) + ".25",
                                 std::to_string(time)};
  r.keys = std::string(date) + "\r";
  for (const std::string& n : numbers) r.keys += n + "\r";
  r.keys += comment + "\r";
  r.line = "\"" + std::string(date) + "\"";
  for (const std::string& n : numbers) r.line += "," + n;
  r.line += ",\"" + comment + "\"\r\n";
  return r;
}

struct Process {
  std::vector<Ride> rides;
  std::string input;
  pid_t pid = -1;
  int in_fd = -1;
  std::size_t written = 0;
  Clock::time_point started;
  std::optional<Clock::time_point> ended;
  std::optional<ExitStatus> status;
};

// Starts velotrak in dir in a session of its own, standard input a pipe,
// standard output and error to files in log_dir.
void spawn(Process& p, const ScratchDir& dir, const ScratchDir& log_dir, int number) {
  int in_pipe[2];
  ASSERT_EQ(::pipe2(in_pipe, O_CLOEXEC), 0) << std::strerror(errno);
  const std::string out_path = (log_dir / ("out" + std::to_string(number))).string();
  const std::string err_path = (log_dir / ("err" + std::to_string(number))).string();
  const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(out_fd, 0);
  ASSERT_GE(err_fd, 0);

  Environment env;
  env.set("TZ", "UTC");
  ExecArgs args({velotrak_binary()}, env.entries(dir.path()));
  const std::string workdir = dir.path().string();

  p.started = Clock::now();
  p.pid = ::fork();
  if (p.pid == 0) {
    ::setsid();
    ::dup2(in_pipe[0], 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    reset_child_process();
    if (::chdir(workdir.c_str()) != 0) ::_exit(126);
    ::execve(args.argv[0], args.argv.data(), args.envp.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_fd);
  ::close(err_fd);
  ASSERT_GT(p.pid, 0) << std::strerror(errno);
  p.in_fd = in_pipe[1];
  ::fcntl(p.in_fd, F_SETFL, O_NONBLOCK);
}

// Feeds both processes their keys as fast as they read them and reaps them;
// kills what is still running after the timeout.
void feed_and_wait(std::array<Process, 2>& procs) {
  ::signal(SIGPIPE, SIG_IGN);  // a process that died early must not kill the test
  const auto deadline = Clock::now() + kRunTimeout;
  auto running = [&] { return !procs[0].ended || !procs[1].ended; };
  while (running() && Clock::now() < deadline) {
    std::vector<pollfd> fds;
    for (Process& p : procs)
      if (p.in_fd >= 0) fds.push_back({p.in_fd, POLLOUT, 0});
    ::poll(fds.data(), fds.size(), 5);
    for (Process& p : procs) {
      if (p.in_fd >= 0) {
        const ssize_t n = ::write(p.in_fd, p.input.data() + p.written, p.input.size() - p.written);
        if (n > 0) p.written += static_cast<std::size_t>(n);
        if (p.written == p.input.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
          ::close(p.in_fd);
          p.in_fd = -1;
        }
      }
      int status = 0;
      if (!p.ended && ::waitpid(p.pid, &status, WNOHANG) == p.pid) {
        p.ended = Clock::now();
        if (WIFEXITED(status)) p.status = ExitStatus::exit_code(WEXITSTATUS(status));
        if (WIFSIGNALED(status)) p.status = ExitStatus::killed_by(WTERMSIG(status));
      }
    }
  }
  for (Process& p : procs) {
    if (p.in_fd >= 0) ::close(p.in_fd);
    if (!p.ended) {
      ::kill(p.pid, SIGKILL);
      while (::waitpid(p.pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Replaces dir/RideInfo.dat by rename again and again, each time under the
// lock of the file it replaces, with its bytes copied whole, until a byte
// arrives on `stop`; then writes the count of replacements to `report`.
// Between two replacements it gives the lock a few milliseconds' rest, so
// that the appending processes, which try the lock every 10 ms, get it.
[[noreturn]] void replace_until_stopped(const std::string& dir, int stop, int report) {
  const std::string name = dir + "/RideInfo.dat";
  const std::string fresh = dir + "/RideInfo.dat.new";
  int count = 0;
  pollfd stop_poll{stop, POLLIN, 0};
  while (::poll(&stop_poll, 1, 3) == 0) {
    const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
      if (fd >= 0) ::close(fd);
      continue;  // not created yet
    }
    std::string bytes;
    char block[65536];
    ssize_t n;
    while ((n = ::read(fd, block, sizeof block)) > 0) {
      bytes.append(block, static_cast<std::size_t>(n));
    }
    const int out = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const auto size = static_cast<ssize_t>(bytes.size());
    if (n < 0 || out < 0 || ::write(out, bytes.data(), bytes.size()) != size || ::close(out) != 0 ||
        ::rename(fresh.c_str(), name.c_str()) != 0) {
      ::_exit(3);
    }
    ::close(fd);  // the lock goes with it
    ++count;
  }
  if (::write(report, &count, sizeof count) != sizeof count) ::_exit(4);
  ::_exit(0);
}

struct AppendCase {
  const char* name;
  std::optional<std::string> before;  // the file before both start; nullopt: no file
  std::string kept;                   // what of it the rides follow
  bool replaced = false;              // a third process replaces the file meanwhile
  int rides_each = kRidesEach;
};
void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }

class ConcurrentAppend : public ::testing::TestWithParam<AppendCase> {};

TEST_P(ConcurrentAppend, EveryRideOfBothProcessesOnceWholeAndInOrder) {
  const AppendCase& c = GetParam();
  ScratchDir dir;
  ScratchDir logs;
  if (c.before) dir.write_file("RideInfo.dat", *c.before);

  std::array<Process, 2> procs;
  for (int k = 0; k < 2; ++k) {
    Process& p = procs[static_cast<std::size_t>(k)];
    // "x" ends the title screen's wait and is no option at the menu.
    p.input = "xa";
    for (int i = 0; i < c.rides_each; ++i) {
      p.rides.push_back(make_ride(k + 1, i));
      p.input += p.rides.back().keys;
    }
    p.input += "end\rq";
  }
  int stop[2];
  int report[2];
  ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
  pid_t replacer = -1;
  if (c.replaced) {
    replacer = ::fork();
    if (replacer == 0) replace_until_stopped(dir.path().string(), stop[0], report[1]);
    ASSERT_GT(replacer, 0);
  }
  for (int k = 0; k < 2; ++k) {
    spawn(procs[static_cast<std::size_t>(k)], dir, logs, k + 1);
    if (HasFatalFailure()) return;
  }
  feed_and_wait(procs);
  if (c.replaced) {
    ASSERT_EQ(::write(stop[1], "s", 1), 1);
    int replacements = 0;
    EXPECT_EQ(::read(report[0], &replacements, sizeof replacements),
              static_cast<ssize_t>(sizeof replacements));
    int status = 0;
    ::waitpid(replacer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(replacements, 0);
    std::printf("the file was replaced %d times meanwhile\n", replacements);
  }
  for (int fd : {stop[0], stop[1], report[0], report[1]}) ::close(fd);

  for (int k = 0; k < 2; ++k) {
    const Process& p = procs[static_cast<std::size_t>(k)];
    ASSERT_TRUE(p.ended) << "process " << k + 1 << " still ran after the timeout";
    EXPECT_EQ(p.status, ExitStatus::exit_code(0)) << "process " << k + 1;
    EXPECT_EQ(logs.read_file("err" + std::to_string(k + 1)), "") << "process " << k + 1;
    std::printf("process %d ran %.2f s\n", k + 1, seconds(*p.ended - p.started));
  }
  // The two runs overlapped: each started before the other ended.
  EXPECT_LT(procs[0].started, *procs[1].ended);
  EXPECT_LT(procs[1].started, *procs[0].ended);

  const std::optional<std::string> after = dir.read_file("RideInfo.dat");
  ASSERT_TRUE(after);
  ASSERT_EQ(after->compare(0, c.kept.size(), c.kept), 0) << "the rides that were there changed";

  // Walk the lines after the kept part: each must be the next ride of one
  // of the two processes, byte for byte.
  std::size_t next[2] = {0, 0};
  std::size_t pos = c.kept.size();
  int switches = 0;
  int last = -1;
  std::size_t line_number = 0;
  while (pos < after->size()) {
    const std::size_t end = after->find("\r\n", pos);
    ASSERT_NE(end, std::string::npos)
        << "unended line at byte " << pos << ": " << after->substr(pos, 120);
    const std::string line = after->substr(pos, end + 2 - pos);
    int which = -1;
    for (int k = 0; k < 2; ++k) {
      const auto& rides = procs[static_cast<std::size_t>(k)].rides;
      if (next[k] < rides.size() && rides[next[k]].line == line) which = k;
    }
    ASSERT_NE(which, -1) << "line " << line_number << " is no next ride of either process: " << line
                         << "(expected next: P1 #" << next[0] << ", P2 #" << next[1] << ")";
    ++next[which];
    if (last != -1 && which != last) ++switches;
    last = which;
    pos = end + 2;
    ++line_number;
  }
  EXPECT_EQ(next[0], static_cast<std::size_t>(c.rides_each));
  EXPECT_EQ(next[1], static_cast<std::size_t>(c.rides_each));
  std::printf("the file changes between the two processes' rides %d times\n", switches);

  // The program's own reader takes every line as a ride.
  PosixFileHost file_files;
  RideFile file{file_files};
  file.open_file((dir / "RideInfo.dat").string(), OpenMode::read);
  std::size_t records = 0;
  while (!file.at_end()) {
    file.read_record();
    ++records;
  }
  file.close_file();
  const auto kept_lines = static_cast<std::size_t>(std::count(c.kept.begin(), c.kept.end(), '\n'));
  EXPECT_EQ(records, 2u * static_cast<std::size_t>(c.rides_each) + kept_lines);
}

const char kOld[] =
    "\"1-2-91\",30,1000,10,15,.6666667,\"Old\"\r\n\"1-3-91\",31,1010,10,15,.5,\"Older\"\r\n";

INSTANTIATE_TEST_SUITE_P(
    TwoInstances, ConcurrentAppend,
    ::testing::Values(
        // Both create the file at start-up, then append to it.
        AppendCase{"NoFileYet", std::nullopt, ""},
        // The first append cuts the file at its end-of-data byte; the other
        // process's appends must go after that line, not at the old end.
        AppendCase{"AfterAnEndOfDataByte", std::string(kOld) + "\x1a" + "\r\n \x1a", kOld},
        // Each ride goes into the file that the name refers to when it is
        // written, though another replaced the one open when it was begun.
        // (Fewer rides: most of them wait for the lock.)
        AppendCase{"WhileTheFileIsReplacedByRename", std::string(kOld), kOld, true, 500}),
    [](const ::testing::TestParamInfo<AppendCase>& case_info) {
      return std::string(case_info.param.name);
    });

}  // namespace
}  // namespace velotrak::e2e
