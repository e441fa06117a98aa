#include "host/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/requests.h"
#include "host/signals.h"

extern char** environ;

namespace velotrak {

namespace {

// How often a child is looked at where the kernel offers no descriptor
// that tells of its end.
constexpr int kPollWithoutPidFdMs = 10;

// The spawn settings of one start; the first failure of a step is kept and
// reported by error().
class SpawnSettings {
 public:
  SpawnSettings() {
    actions_ready_ = note(posix_spawn_file_actions_init(&actions_)) == 0;
    attributes_ready_ = note(posix_spawnattr_init(&attributes_)) == 0;
  }
  ~SpawnSettings() {
    if (actions_ready_) posix_spawn_file_actions_destroy(&actions_);
    if (attributes_ready_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  void dup_to(int fd, int target) {
    if (error_ == 0) note(posix_spawn_file_actions_adddup2(&actions_, fd, target));
  }
  void null_to(int target) {
    if (error_ == 0) {
      note(posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", O_WRONLY, 0));
    }
  }
  // No descriptor beyond the three standard streams, whatever was opened
  // without O_CLOEXEC. After the dup2 steps, which still need theirs.
  void close_the_rest() {
    if (error_ == 0) note(posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1));
  }
  // Default actions for every signal, none blocked; with `own_group` a
  // process group of its own.
  void signals_and_group(bool own_group) {
    if (error_ != 0) return;
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (own_group) {
      flags |= POSIX_SPAWN_SETPGROUP;
      note(posix_spawnattr_setpgroup(&attributes_, 0));
    }
    note(posix_spawnattr_setsigdefault(&attributes_, &all));
    note(posix_spawnattr_setsigmask(&attributes_, &none));
    note(posix_spawnattr_setflags(&attributes_, flags));
  }

  int error() const { return error_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  int note(int error) {
    if (error_ == 0) error_ = error;
    return error;
  }

  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
  bool actions_ready_ = false;
  bool attributes_ready_ = false;
  int error_ = 0;
};

// What the program keeps of a child's streams, and the child's end of its
// input until it has started.
struct ChildStreams {
  UniqueFd child_input;
  UniqueFd input;
  UniqueFd errors;
};

// Opens what `options` asks for and adds the steps that give it to the
// child; 0 or the errno of what failed.
int prepare_streams(const ChildOptions& options, SpawnSettings& settings, ChildStreams& streams) {
  if (options.input_pipe) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
    streams.child_input.reset(ends[0]);
    streams.input.reset(ends[1]);
    const int flags = ::fcntl(streams.input.get(), F_GETFL);
    if (flags < 0 || ::fcntl(streams.input.get(), F_SETFL, flags | O_NONBLOCK) != 0) return errno;
    settings.dup_to(streams.child_input.get(), STDIN_FILENO);
  }
  if (options.discard_output) settings.null_to(STDOUT_FILENO);
  if (options.keep_error_tail) {
    streams.errors.reset(::memfd_create("velotrak-child-errors", MFD_CLOEXEC));
    if (streams.errors) {
      settings.dup_to(streams.errors.get(), STDERR_FILENO);
    } else {
      settings.null_to(STDERR_FILENO);
    }
  }
  return 0;
}

// The one of the standard streams that is the program's controlling
// terminal while the program has its foreground; -1 when there is none.
int terminal_in_foreground() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    const pid_t foreground = ::tcgetpgrp(fd);
    if (foreground >= 0) return foreground == ::getpgrp() ? fd : -1;
  }
  return -1;
}

// Makes the program's process group the foreground of the terminal on fd
// again. SIGTTOU is held back meanwhile: a process group in the background
// may take the terminal then, instead of being stopped for trying.
void take_foreground(int fd) {
  if (::tcgetpgrp(fd) == ::getpgrp()) return;
  sigset_t ttou;
  sigset_t old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::pthread_sigmask(SIG_BLOCK, &ttou, &old);
  ::tcsetpgrp(fd, ::getpgrp());
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

ChildStatus status_from_wait(int wait_status) {
  if (WIFEXITED(wait_status)) return {ChildStatus::Ending::exited, WEXITSTATUS(wait_status)};
  if (WIFSIGNALED(wait_status)) return {ChildStatus::Ending::killed, WTERMSIG(wait_status)};
  return {};
}

}  // namespace

std::string ChildStatus::text() const {
  // clang-format off
  switch (ending) {
    case Ending::exited: return "exit status " + std::to_string(number);
    case Ending::killed: return "killed by signal " + std::to_string(number);
    case Ending::unknown: break;
  }
  // clang-format on
  return "ended";
}

ChildProcess::~ChildProcess() { stop(); }

int ChildProcess::start(const std::vector<std::string>& argv, const ChildOptions& options) {
  stop();
  input_.reset();
  errors_.reset();
  status_ = {};
  options_ = options;
  if (argv.empty()) return EINVAL;

  SpawnSettings settings;
  ChildStreams streams;
  if (const int error = prepare_streams(options, settings, streams)) return error;
  settings.close_the_rest();
  settings.signals_and_group(!options.on_terminal);
  if (int error = settings.error()) return error;

  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  if (options.on_terminal) {
    // The break key belongs to the child while it runs.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    interrupt_saved_ = ::sigaction(SIGINT, &ignore, &saved_interrupt_) == 0;
    terminal_fd_ = terminal_in_foreground();
  }
  pid_t child = -1;
  // glibc reports a program that cannot be started here, not as the exit
  // status of a child.
  const int error = ::posix_spawn(&child, argv.front().c_str(), settings.actions(),
                                  settings.attributes(), arguments.data(), environ);
  if (error != 0) {
    after_end();
    return error;
  }
  pid_ = child;
  // The child is not reaped before this, so the pid cannot name another
  // process yet.
  pid_fd_.reset(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  input_ = std::move(streams.input);
  errors_ = std::move(streams.errors);
  return 0;
}

std::string ChildProcess::error_tail() const {
  struct stat info {};
  if (!errors_ || ::fstat(errors_.get(), &info) != 0 || info.st_size <= 0) return {};
  const auto size = static_cast<std::size_t>(info.st_size);
  const std::size_t from = size > kErrorTail ? size - kErrorTail : 0;
  std::string text(size - from, '\0');
  const ssize_t n = ::pread(errors_.get(), text.data(), text.size(), static_cast<off_t>(from));
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

ChildStatus ChildProcess::wait() {
  wait_until(std::nullopt, true);
  return status_;
}

std::optional<ChildStatus> ChildProcess::wait_for(std::chrono::milliseconds limit) {
  if (!wait_until(std::chrono::steady_clock::now() + limit, true)) return std::nullopt;
  return status_;
}

void ChildProcess::stop() {
  if (pid_ <= 0) return;
  send(SIGTERM);
  send(SIGCONT);  // a stopped child gets the SIGTERM only once it goes on
  if (wait_until(std::chrono::steady_clock::now() + options_.grace, false)) return;
  send(SIGKILL);
  wait_until(std::nullopt, false);
}

bool ChildProcess::reap_if_ended() {
  if (pid_ <= 0) return true;
  int wait_status = 0;
  const pid_t done = ::waitpid(pid_, &wait_status, WNOHANG);
  if (done == 0 || (done < 0 && errno == EINTR)) return false;
  // Anything else than the child itself: it was reaped elsewhere.
  status_ = done == pid_ ? status_from_wait(wait_status) : ChildStatus{};
  pid_ = -1;
  pid_fd_.reset();
  after_end();
  return true;
}

bool ChildProcess::wait_until(std::optional<std::chrono::steady_clock::time_point> deadline,
                              bool act_on_requests) {
  for (;;) {
    if (act_on_requests && break_or_terminate_requested()) {
      // The child first, so that it never outlives the program.
      stop();
      end_if_requested();
    }
    if (reap_if_ended()) return true;
    int timeout_ms = pid_fd_ ? -1 : kPollWithoutPidFdMs;
    if (deadline) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= *deadline) return false;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
      const int left_ms = static_cast<int>(std::min<long long>(left, 1 << 30));
      timeout_ms = timeout_ms < 0 ? left_ms : std::min(timeout_ms, left_ms);
    }
    // The signal pipe only where requests are acted on: elsewhere its
    // wake-up stays for the next wait that acts on them.
    pollfd fds[2] = {{pid_fd_.get(), POLLIN, 0},
                     {act_on_requests ? signals::wake_fd() : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout_ms);
    if (ready > 0 && (fds[1].revents & POLLIN)) signals::drain_wake();
  }
}

void ChildProcess::send(int signal_number) const {
  if (pid_ <= 0) return;
  // The child's whole group, unless it shares the program's; the child
  // alone when it has left its group.
  if (!options_.on_terminal && ::kill(-pid_, signal_number) == 0) return;
  ::kill(pid_, signal_number);
}

void ChildProcess::after_end() {
  input_.reset();
  if (interrupt_saved_) {
    ::sigaction(SIGINT, &saved_interrupt_, nullptr);
    interrupt_saved_ = false;
  }
  if (terminal_fd_ >= 0) {
    take_foreground(terminal_fd_);
    terminal_fd_ = -1;
  }
}

ChildRun run_on_terminal(const std::vector<std::string>& argv) {
  ChildOptions options;
  options.on_terminal = true;
  ChildProcess child;
  ChildRun run;
  run.start_error = child.start(argv, options);
  if (run.start_error == 0) run.status = child.wait();
  return run;
}

}  // namespace velotrak
