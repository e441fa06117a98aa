#include "devices/printer_device.h"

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
#include <utility>

#include "devices/run_time_error.h"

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

// --- a device or file path ---

FilePrinterDevice::FilePrinterDevice(std::string path, bool device_only)
    : path_(std::move(path)), device_only_(device_only) {}

FilePrinterDevice::~FilePrinterDevice() {
  if (fd_ >= 0) ::close(fd_);
}

void FilePrinterDevice::open() {
  const int create = device_only_ ? 0 : O_CREAT;
  int fd;
  do {
    fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | create | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  // Whatever keeps the path from being opened for writing means there is no
  // printer to write to, except the failures that name a printer state.
  if (fd < 0) {
    const ErrorCode code = printer_error_code(errno);
    fatal_error(code == ErrorCode::DeviceIOError ? ErrorCode::DeviceUnavailable : code);
  }
  struct stat info {};
  if (device_only_ && (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode))) {
    ::close(fd);
    fatal_error(ErrorCode::DeviceUnavailable);
  }
  fd_ = fd;
}

void FilePrinterDevice::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fatal_error(printer_error_code(errno));
    }
    // A write that takes nothing and reports no error: no device there.
    if (written == 0) fatal_error(ErrorCode::DeviceUnavailable);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void FilePrinterDevice::close() {
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) fatal_error(printer_error_code(errno));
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
  if (child_ > 0) {
    if (failed_) kill(child_, SIGTERM);
    int status;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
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
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) {
      failed_ = true;
      fatal_error(ErrorCode::DeviceUnavailable);
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd waiting{fd_, POLLOUT, 0};
      int ready;
      do {
        ready = poll(&waiting, 1, static_cast<int>(time_limit_.count()));
      } while (ready < 0 && errno == EINTR);
      if (ready < 0) {
        failed_ = true;
        fatal_error(printer_error_code(errno));
      }
      if (ready == 0) {
        failed_ = true;
        fatal_error(ErrorCode::DeviceTimeout);
      }
      continue;  // writable, or the reader is gone (the write reports EPIPE)
    }
    if (errno == EPIPE) hold.note_raised();
    failed_ = true;
    fatal_error(printer_error_code(errno));
  }
}

void PipePrinterDevice::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (child_ <= 0) return;
  // Wait for the spooler to take the whole job. After a failed write the
  // failure has been reported already, and a spooler that stopped reading
  // may never end by itself: it is stopped instead of waited for.
  const pid_t child = std::exchange(child_, -1);
  if (failed_) kill(child, SIGTERM);
  int status = 0;
  pid_t done;
  do {
    done = waitpid(child, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done < 0 || failed_) return;  // reaped elsewhere, or already reported
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fatal_error(ErrorCode::DeviceFault);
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
