#include "host/printer_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "host/host_reason.h"
#include "host/signals.h"
#include "host/write_fully.h"

extern char** environ;

namespace velotrak {

ErrorCode printer_error_code(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTDIR:
    case EROFS:
    case ELOOP:
    case ENAMETOOLONG:
      return ErrorCode::DeviceUnavailable;
    case ENOSPC:
    case EDQUOT:
      return ErrorCode::OutOfPaper;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETIMEDOUT:
    case EBUSY:
      return ErrorCode::DeviceTimeout;
    case EPIPE:
      return ErrorCode::DeviceFault;
    case ENOMEM:
      return ErrorCode::OutOfMemory;
    default:
      return ErrorCode::DeviceIOError;
  }
}

namespace {

// How often a spooler that is waited for is looked at.
constexpr int kReapPollMs = 10;

// Writes go out in pieces of at most this many bytes: a FIFO that reports
// room takes that many without blocking.
constexpr std::size_t kWritePiece = PIPE_BUF;

std::string printer_name(std::string_view setting) { return "printer " + std::string(setting); }

// Waits until fd takes bytes or `deadline` passes (false). A signal that
// arrives meanwhile is acted on at once: a break or an end request ends the
// program from here, whatever the printer does.
bool wait_for_room(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    check_end_requests();
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    pollfd fds[2] = {{fd, POLLOUT, 0}, {signals::wake_fd(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    const int ready = ::poll(fds, count, static_cast<int>(std::min<long long>(left, 1 << 30)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return true;  // the write tells what is wrong
    }
    if (count == 2 && (fds[1].revents & POLLIN)) {
      signals::drain_wake();
      continue;
    }
    // Room, or the reader is gone or the device failed: the write tells.
    if (ready > 0) return true;
  }
}

// How a write to a printer ended when it did not take everything.
struct DeviceFailure {
  int error = 0;         // errno of the write
  bool timed_out = false;  // no progress within the time limit
};

// Hands all of `bytes` to fd, a piece at a time. With `wait_first` (a FIFO
// or device written blocking) each piece waits for room before it is
// written, so no write blocks; otherwise (a file, or a descriptor that does
// not block) the write comes first and the wait follows when it finds no
// room. A write that makes no progress within `time_limit` times out.
std::optional<DeviceFailure> write_to_device(int fd, std::string_view bytes, bool wait_first,
                                             std::chrono::milliseconds time_limit) {
  auto deadline = std::chrono::steady_clock::now() + time_limit;
  bool wait = wait_first;
  while (!bytes.empty()) {
    if (wait && !wait_for_room(fd, deadline)) return DeviceFailure{0, true};
    // Tried again after EINTR only while neither request is pending.
    const WriteResult result = write_fully(fd, bytes.substr(0, kWritePiece), std::nullopt,
                                           no_break_or_terminate_request);
    if (result.written > 0) {
      bytes.remove_prefix(result.written);
      deadline = std::chrono::steady_clock::now() + time_limit;
    }
    check_end_requests();
    if (result.error == EAGAIN || result.error == EWOULDBLOCK) {
      wait = true;
      continue;
    }
    wait = wait_first;
    if (result.error == 0 || result.error == EINTR) continue;
    return DeviceFailure{result.error, false};
  }
  return std::nullopt;
}

std::string took_nothing(std::chrono::milliseconds time_limit) {
  return "took nothing for " + std::to_string(time_limit.count() / 1000) + " s";
}

// SIGPIPE is held back while writing into the pipe, so that a spooler that
// has gone away shows up as EPIPE (reported) and never kills the program,
// whatever the signal's disposition is.
class SigpipeHold {
 public:
  SigpipeHold() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeHold() {
    // Consume the SIGPIPE our own write raised before unblocking it.
    if (!was_pending_) {
      const timespec no_wait{0, 0};
      while (sigtimedwait(&set_, nullptr, &no_wait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;

 private:
  sigset_t set_;
  sigset_t old_;
  bool was_pending_ = false;
};

bool only_blanks(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

// The last `most` bytes of what an in-memory file holds, without the line
// end at its end.
std::string tail_of(int fd, std::size_t most) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 0) return {};
  const auto size = static_cast<std::size_t>(st.st_size);
  const std::size_t from = size > most ? size - most : 0;
  std::string text(size - from, '\0');
  const ssize_t n = ::pread(fd, text.data(), text.size(), static_cast<off_t>(from));
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

// --- a device or file path ---

FilePrinterDevice::FilePrinterDevice(std::string path, bool device_only,
                                     std::chrono::milliseconds time_limit)
    : path_(std::move(path)), device_only_(device_only), time_limit_(time_limit) {}

void FilePrinterDevice::open() {
  const int create = device_only_ ? 0 : O_CREAT;
  // Opened without blocking: a FIFO that nobody reads, or a port without a
  // printer, fails at once instead of holding the program. The flag is
  // cleared again afterwards, so the device is written as usual.
  int raw;
  while ((raw = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | create | O_CLOEXEC | O_NOCTTY,
                       0666)) < 0 &&
         errno == EINTR) {
  }
  // Whatever keeps the path from being opened for writing means there is no
  // printer to write to, except the failures that name a printer state.
  if (raw < 0) {
    const int err = errno;
    const ErrorCode code = printer_error_code(err);
    fatal_error(code == ErrorCode::DeviceIOError ? ErrorCode::DeviceUnavailable : code,
                host_reason(printer_name(path_), err));
  }
  UniqueFd fd(raw);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    const int err = errno;
    fatal_error(ErrorCode::DeviceUnavailable, host_reason(printer_name(path_), err));
  }
  if (device_only_ && !S_ISCHR(info.st_mode)) {
    fatal_error(ErrorCode::DeviceUnavailable,
                host_reason(printer_name(path_), "not a character device"));
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    fatal_error(printer_error_code(err), host_reason(printer_name(path_), err));
  }
  wait_first_ = !S_ISREG(info.st_mode);
  fd_ = std::move(fd);
}

void FilePrinterDevice::write(std::string_view bytes) {
  const std::optional<DeviceFailure> failure =
      write_to_device(fd_.get(), bytes, wait_first_, time_limit_);
  if (!failure) return;
  if (failure->timed_out) {
    fatal_error(ErrorCode::DeviceTimeout, host_reason(printer_name(path_), took_nothing(time_limit_)));
  }
  fatal_error(printer_error_code(failure->error), host_reason(printer_name(path_), failure->error));
}

void FilePrinterDevice::close() {
  const int err = fd_.close();
  if (err != 0 && err != EINTR) {
    fatal_error(printer_error_code(err), host_reason(printer_name(path_), err));
  }
}

// --- a pipe into a spooler ---

PipePrinterDevice::PipePrinterDevice(std::string command, std::chrono::milliseconds time_limit)
    : command_(std::move(command)), time_limit_(time_limit) {}

PipePrinterDevice::~PipePrinterDevice() {
  input_.reset();
  if (child_ > 0) reap(false, false);
}

void PipePrinterDevice::open() { start_job(); }

void PipePrinterDevice::start_job() {
  const std::string name = printer_name("|" + command_);
  if (only_blanks(command_)) fatal_error(ErrorCode::DeviceUnavailable, host_reason(name, "no command"));
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    const int err = errno;
    fatal_error(printer_error_code(err), host_reason(name, err));
  }
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  // The spooler's standard error goes to a file in memory, so that its last
  // words can follow a report; reading a pipe meanwhile is not needed.
  UniqueFd errors(::memfd_create("velotrak-spooler-errors", MFD_CLOEXEC));

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, read_end.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (errors) {
    posix_spawn_file_actions_adddup2(&actions, errors.get(), STDERR_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  // The spooler starts with the usual signal state, not the program's.
  sigset_t defaults;
  sigset_t empty;
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGXFSZ, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP}) sigaddset(&defaults, s);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // The command is the user's own configured spooler line; nothing else is
  // ever put into it.
  std::string shell = "/bin/sh";
  std::string dash_c = "-c";
  char* argv[] = {shell.data(), dash_c.data(), command_.data(), nullptr};
  pid_t child = -1;
  const int spawn_error = posix_spawn(&child, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawn_error != 0) {
    fatal_error(spawn_error == ENOMEM ? ErrorCode::OutOfMemory : ErrorCode::DeviceUnavailable,
                host_reason(name, spawn_error));
  }
  child_ = child;
  failed_ = false;
  errors_ = std::move(errors);
  // Non-blocking, so that a spooler that stops reading is found by the
  // time limit instead of hanging the program.
  const int flags = ::fcntl(write_end.get(), F_GETFL);
  if (flags < 0 || ::fcntl(write_end.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    const int err = errno;
    failed_ = true;
    fatal_error(printer_error_code(err), host_reason(name, err));
  }
  input_ = std::move(write_end);
}

void PipePrinterDevice::write(std::string_view bytes) {
  if (child_ <= 0) start_job();  // the next printout is a new job
  std::optional<DeviceFailure> failure;
  {
    SigpipeHold hold;
    failure = write_to_device(input_.get(), bytes, false, time_limit_);
  }
  if (!failure) return;
  const std::string name = printer_name("|" + command_);
  if (failure->timed_out) {
    failed_ = true;
    fatal_error(ErrorCode::DeviceTimeout, host_reason(name, took_nothing(time_limit_)));
  }
  if (failure->error == EPIPE) {
    // The spooler ended before it took the printout: say how it ended.
    input_.reset();
    const std::optional<int> status = reap(true, true);
    fatal_error(ErrorCode::DeviceFault,
                status ? job_failure(*status) : host_reason(name, "ended before the printout"));
  }
  failed_ = true;
  fatal_error(printer_error_code(failure->error), host_reason(name, failure->error));
}

void PipePrinterDevice::end_job() {
  input_.reset();
  if (child_ <= 0) return;
  // Wait for the spooler to take the whole job. A failure after a failed
  // write has been reported already.
  const std::optional<int> status = reap(true, false);
  if (!status) return;
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    fatal_error(ErrorCode::DeviceFault, job_failure(*status));
  }
  errors_.reset();
}

void PipePrinterDevice::close() { end_job(); }

std::optional<int> PipePrinterDevice::reap(bool act_on_requests, bool ending) {
  const pid_t child = std::exchange(child_, -1);
  int stop_signal = 0;
  auto stop_at = std::chrono::steady_clock::now();
  // A spooler that has stopped taking the printout gets a second to end.
  const auto patience = stop_at + std::chrono::seconds(1);
  for (;;) {
    // While a printout's job is waited for, a break or an end request ends
    // the program at once; the spooler goes on with what it has.
    if (act_on_requests) check_end_requests();
    const bool stopping = failed_ || terminate_requested() ||
                          (ending && std::chrono::steady_clock::now() >= patience);
    if (stopping && stop_signal != SIGKILL && std::chrono::steady_clock::now() >= stop_at) {
      stop_signal = stop_signal == 0 ? SIGTERM : SIGKILL;
      ::kill(child, stop_signal);
      stop_at = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    }
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return stopping ? std::nullopt : std::optional<int>(status);
    if (done < 0 && errno != EINTR) return std::nullopt;  // reaped elsewhere
    signals::wait_for_signal(kReapPollMs);
  }
}

std::string PipePrinterDevice::job_failure(int status) const {
  std::string how;
  if (WIFEXITED(status)) {
    how = "exit status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    how = "killed by signal " + std::to_string(WTERMSIG(status));
  } else {
    how = "ended";
  }
  const std::string said = tail_of(errors_.get(), kErrorTail);
  if (!said.empty()) how += ": " + said;
  return host_reason(printer_name("|" + command_), how);
}

// --- the configured device ---

std::unique_ptr<PrinterDevice> printer_device_from_environment() {
  const char* setting = std::getenv("VELOTRAK_PRINTER");
  std::string_view value = setting ? setting : "";
  if (value.empty()) return std::make_unique<FilePrinterDevice>("/dev/lp0", true);
  if (value.front() == '|') return std::make_unique<PipePrinterDevice>(std::string(value.substr(1)));
  return std::make_unique<FilePrinterDevice>(std::string(value));
}

}  // namespace velotrak
