#pragma once

// Helpers for the tests of ends under faults and of terminal compatibility:
// a bare pty run whose terminal side can be closed, and running a tool
// (tmux) to the end with its output.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {

// velotrak in an 80x25 pty of its own, without a terminal emulator: the test
// reads the raw output and can close the terminal side (the master) while
// the program runs, which TerminalSession never does.
class BarePtyRun {
 public:
  using Clock = std::chrono::steady_clock;

  // blocked_signals are blocked in the child before exec, so that they stay
  // pending: with SIGHUP blocked only the input's end can end the run.
  explicit BarePtyRun(const ScratchDir& dir, Environment env = Environment(),
                      std::vector<int> blocked_signals = {}) {
    env.set("TZ", "UTC");
    ExecArgs args({velotrak_binary()}, env.entries(dir.path()));
    std::string workdir = dir.path().string();
    sigset_t mask;
    sigemptyset(&mask);
    for (int sig : blocked_signals) sigaddset(&mask, sig);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "openpty: " << strerror(errno);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) exec_on_terminal(slave, workdir, args, &mask);
    close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  ~BarePtyRun() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      int st = 0;
      while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
      }
    }
    close_terminal();
  }
  BarePtyRun(const BarePtyRun&) = delete;
  BarePtyRun& operator=(const BarePtyRun&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& output() const { return out_; }

  void send(const std::string& bytes) {
    size_t done = 0;
    auto deadline = Clock::now() + kDefaultTimeout;
    while (done < bytes.size() && master_ >= 0 && Clock::now() < deadline) {
      ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else {
        read_some(10);
      }
    }
    if (done < bytes.size()) ADD_FAILURE() << "the program does not take input";
  }

  // Waits until text appears in the output after the offset `from`.
  ::testing::AssertionResult wait_for_output(const std::string& text, size_t from = 0,
                                             Millis timeout = kDefaultTimeout) {
    auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      if (out_.find(text, from) != std::string::npos) return ::testing::AssertionSuccess();
      read_some(20);
    }
    if (out_.find(text, from) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" never appeared in the output";
  }

  // Reads until nothing arrives for quiet.
  void settle(Millis quiet = kDefaultQuiet) {
    auto last = Clock::now();
    auto deadline = last + kDefaultTimeout;
    while (Clock::now() - last < quiet && Clock::now() < deadline) {
      if (read_some(10)) last = Clock::now();
    }
  }

  // The terminal stops taking output (a stalled connection, a frozen
  // window): from now on nothing more is read from the program.
  void stop_reading() { reading_ = false; }

  // A new window size (the program gets SIGWINCH and repaints in full).
  void resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
  }

  // The terminal goes away: the window is closed, the connection dropped.
  void close_terminal() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // The exit status, or nullopt when the program still runs after timeout.
  std::optional<ExitStatus> wait_exit(Millis timeout = kDefaultTimeout) {
    auto deadline = Clock::now() + timeout;
    while (!status_) {
      int st = 0;
      pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        if (WIFEXITED(st)) status_ = ExitStatus::exit_code(WEXITSTATUS(st));
        if (WIFSIGNALED(st)) status_ = ExitStatus::killed_by(WTERMSIG(st));
        break;
      }
      if (Clock::now() >= deadline) return std::nullopt;
      if (master_ >= 0) {
        read_some(20);
      } else {
        std::this_thread::sleep_for(Millis(20));
      }
    }
    return status_;
  }

  // The number of the system call the child waits in (1 is write on
  // x86-64 and 64 on arm64), -1 when it runs or cannot be read.
  long current_syscall() const {
    FILE* f = fopen(("/proc/" + std::to_string(pid_) + "/syscall").c_str(), "r");
    if (!f) return -1;
    long number = -1;
    if (fscanf(f, "%ld", &number) != 1) number = -1;
    fclose(f);
    return number;
  }

  // CPU time the child used so far in clock ticks (utime + stime), from
  // /proc; -1 when it cannot be read.
  long cpu_ticks() const {
    FILE* f = fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
    if (!f) return -1;
    char buffer[4096];
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    buffer[n] = '\0';
    const char* p = strrchr(buffer, ')');
    if (!p) return -1;
    // Fields after the name: state is field 3; utime and stime are 14, 15.
    long utime = 0, stime = 0;
    int field = 2;
    for (const char* q = p + 1; *q; ++q) {
      if (*q == ' ') {
        ++field;
        if (field == 14) utime = strtol(q + 1, nullptr, 10);
        if (field == 15) {
          stime = strtol(q + 1, nullptr, 10);
          break;
        }
      }
    }
    return utime + stime;
  }

 private:
  bool read_some(int wait_ms) {
    if (master_ < 0 || !reading_) {
      std::this_thread::sleep_for(Millis(wait_ms));
      return false;
    }
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return false;
    char buffer[65536];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      out_.append(buffer, static_cast<size_t>(n));
      return true;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) std::this_thread::sleep_for(Millis(wait_ms));
    return false;
  }

  int master_ = -1;
  bool reading_ = true;
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  std::string out_;
};

// Runs a program to its end with stdin from /dev/null; its standard output
// and error together, and the exit code (-1 when it did not exit).
struct ToolResult {
  int code = -1;
  std::string out;
};

inline ToolResult run_tool(const std::vector<std::string>& argv, const Environment& env,
                           const std::filesystem::path& home) {
  ToolResult result;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return result;
  ExecArgs args(argv, env.entries(home));
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(pipe_fds[1], 1);
    dup2(pipe_fds[1], 2);
    reset_child_process();
    execve(args.argv[0], args.argv.data(), args.envp.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  for (;;) {
    ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) {
      result.out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_fds[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(st)) result.code = WEXITSTATUS(st);
  return result;
}

}  // namespace velotrak::e2e
