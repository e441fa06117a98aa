#include "host/printer_devices.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "host/signals.h"
#include "host/unique_fd.h"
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
      fatal_error(printer_error_code(errno));
    }
    if (count == 2 && (fds[1].revents & POLLIN)) {
      signals::drain_wake();
      continue;
    }
    // Room, or the reader is gone or the device failed: the write tells.
    if (ready > 0) return true;
  }
}

// Tried again after EINTR only while no end is requested.
bool keep_going_unless_ending() { return !end_request_pending(); }

// Hands all of `bytes` to fd, a piece at a time, each after the device has
// room for it. A write that makes no progress within `time_limit` is
// "Device timeout". `failed` is set before any failure is reported.
void write_to_device(int fd, std::string_view bytes, std::chrono::milliseconds time_limit,
                     bool& failed) {
  auto deadline = std::chrono::steady_clock::now() + time_limit;
  while (!bytes.empty()) {
    if (!wait_for_room(fd, deadline)) {
      failed = true;
      fatal_error(ErrorCode::DeviceTimeout);
    }
    const WriteResult result =
        write_fully(fd, bytes.substr(0, kWritePiece), std::nullopt, keep_going_unless_ending);
    if (result.written > 0) {
      bytes.remove_prefix(result.written);
      deadline = std::chrono::steady_clock::now() + time_limit;
    }
    if (result.error == 0 || result.error == EINTR || result.error == EAGAIN ||
        result.error == EWOULDBLOCK) {
      continue;
    }
    failed = true;
    fatal_error(printer_error_code(result.error));
  }
}

}  // namespace

// --- a device or file path ---

FilePrinterDevice::FilePrinterDevice(std::string path, bool device_only,
                                     std::chrono::milliseconds time_limit)
    : path_(std::move(path)), device_only_(device_only), time_limit_(time_limit) {}

FilePrinterDevice::~FilePrinterDevice() = default;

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
    const ErrorCode code = printer_error_code(errno);
    fatal_error(code == ErrorCode::DeviceIOError ? ErrorCode::DeviceUnavailable : code);
  }
  UniqueFd fd(raw);
  struct stat info {};
  if (device_only_ && (::fstat(fd.get(), &info) != 0 || !S_ISCHR(info.st_mode))) {
    fatal_error(ErrorCode::DeviceUnavailable);
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    fatal_error(printer_error_code(errno));
  }
  fd_ = std::move(fd);
}

void FilePrinterDevice::write(std::string_view bytes) {
  bool failed = false;
  write_to_device(fd_.get(), bytes, time_limit_, failed);
}

void FilePrinterDevice::close() {
  const int err = fd_.close();
  if (err != 0 && err != EINTR) fatal_error(printer_error_code(err));
}

// --- a pipe into a spooler ---

namespace {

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
    if (raised_ && !was_pending_) {
      const timespec no_wait{0, 0};
      while (sigtimedwait(&set_, nullptr, &no_wait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;
  void note_raised() { raised_ = true; }

 private:
  sigset_t set_;
  sigset_t old_;
  bool was_pending_ = false;
  bool raised_ = false;
};

bool only_blanks(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

PipePrinterDevice::PipePrinterDevice(std::string command, std::chrono::milliseconds time_limit)
    : command_(std::move(command)), time_limit_(time_limit) {}

PipePrinterDevice::~PipePrinterDevice() {
  if (fd_ >= 0) ::close(fd_);
  if (child_ > 0) reap();
}

std::optional<int> PipePrinterDevice::reap() {
  const pid_t child = std::exchange(child_, -1);
  // After a failed write, and once the program is asked to end, a spooler
  // that stopped reading may never end by itself: it is stopped (killed if
  // it does not stop within a second) instead of waited for.
  int stop_signal = 0;
  auto stop_at = std::chrono::steady_clock::now();
  for (;;) {
    const bool stopping = failed_ || terminate_requested();
    if (stopping && stop_signal != SIGKILL && std::chrono::steady_clock::now() >= stop_at) {
      stop_signal = stop_signal == 0 ? SIGTERM : SIGKILL;
      kill(child, stop_signal);
      stop_at = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    }
    int status = 0;
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return stopping ? std::nullopt : std::optional<int>(status);
    if (done < 0 && errno != EINTR) return std::nullopt;  // reaped elsewhere
    signals::wait_for_signal(kReapPollMs);
  }
}

void PipePrinterDevice::open() {
  if (only_blanks(command_)) fatal_error(ErrorCode::DeviceUnavailable);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) fatal_error(printer_error_code(errno));

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The spooler starts with the usual signal state, not the program's.
  sigset_t defaults;
  sigset_t empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGXFSZ);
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
  ::close(ends[0]);
  if (spawn_error != 0) {
    ::close(ends[1]);
    fatal_error(spawn_error == ENOMEM ? ErrorCode::OutOfMemory : ErrorCode::DeviceUnavailable);
  }
  child_ = child;
  fd_ = ends[1];
  // Non-blocking, so that a spooler that stops reading is found by the
  // time limit instead of hanging the program.
  const int flags = fcntl(fd_, F_GETFL);
  if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) {
    fatal_error(printer_error_code(errno));
  }
}

void PipePrinterDevice::write(std::string_view bytes) {
  SigpipeHold hold;
  try {
    write_to_device(fd_, bytes, time_limit_, failed_);
  } catch (const FatalError& error) {
    // The spooler gone: consume the SIGPIPE that our write raised.
    if (error.code() == ErrorCode::DeviceFault) hold.note_raised();
    throw;
  }
}

void PipePrinterDevice::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (child_ <= 0) return;
  // Wait for the spooler to take the whole job. A failure after a failed
  // write has been reported already.
  const std::optional<int> status = reap();
  if (!status) return;
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) fatal_error(ErrorCode::DeviceFault);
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
