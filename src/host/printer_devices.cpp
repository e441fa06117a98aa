#include "host/printer_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <utility>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "host/host_reason.h"
#include "host/signals.h"
#include "host/write_fully.h"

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

// How long a spooler that has stopped taking the printout has to end.
constexpr std::chrono::seconds kPatience{1};

// Writes go out in pieces of at most this many bytes: a FIFO that reports
// room takes that many without blocking.
constexpr std::size_t kWritePiece = PIPE_BUF;

std::string printer_name(std::string_view setting) { return "printer " + std::string(setting); }

// Waits until fd takes bytes or `deadline` passes (false). A signal that
// arrives meanwhile is acted on at once: a break or an end request ends the
// program from here, whatever the printer does.
bool wait_for_room(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    end_if_requested();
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
  int error = 0;           // errno of the write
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
    const WriteResult result =
        write_fully(fd, bytes.substr(0, kWritePiece), std::nullopt, no_break_or_terminate_request);
    if (result.written > 0) {
      bytes.remove_prefix(result.written);
      deadline = std::chrono::steady_clock::now() + time_limit;
    }
    end_if_requested();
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
  while ((raw = ::open(path_.c_str(),
                       O_WRONLY | O_APPEND | O_NONBLOCK | create | O_CLOEXEC | O_NOCTTY, 0666)) <
             0 &&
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
    fatal_error(ErrorCode::DeviceTimeout,
                host_reason(printer_name(path_), took_nothing(time_limit_)));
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

void PipePrinterDevice::open() { start_job(); }

void PipePrinterDevice::start_job() {
  const std::string name = printer_name("|" + command_);
  if (only_blanks(command_))
    fatal_error(ErrorCode::DeviceUnavailable, host_reason(name, "no command"));
  // The command line is the user's own configured spooler; nothing else is
  // ever put into it. Its standard output is discarded, so that it cannot
  // write over the screen; its standard error is kept for a report.
  ChildOptions options;
  options.input_pipe = true;
  options.discard_output = true;
  options.keep_error_tail = true;
  if (const int error = spooler_.start({"/bin/sh", "-c", command_}, options)) {
    fatal_error(error == ENOMEM ? ErrorCode::OutOfMemory : ErrorCode::DeviceUnavailable,
                host_reason(name, error));
  }
  failed_ = false;
}

void PipePrinterDevice::write(std::string_view bytes) {
  if (!spooler_.running()) start_job();  // the next printout is a new job
  std::optional<DeviceFailure> failure;
  {
    SigpipeHold hold;
    failure = write_to_device(spooler_.input(), bytes, false, time_limit_);
  }
  if (!failure) return;
  const std::string name = printer_name("|" + command_);
  if (failure->timed_out) {
    failed_ = true;
    fatal_error(ErrorCode::DeviceTimeout, host_reason(name, took_nothing(time_limit_)));
  }
  if (failure->error == EPIPE) {
    // The spooler ended before it took the printout: say how it ended. One
    // that has only closed its input gets a second to end.
    spooler_.close_input();
    const std::optional<ChildStatus> status = spooler_.wait_for(kPatience);
    spooler_.stop();
    fatal_error(ErrorCode::DeviceFault,
                status ? job_failure(*status) : host_reason(name, "ended before the printout"));
  }
  failed_ = true;
  fatal_error(printer_error_code(failure->error), host_reason(name, failure->error));
}

void PipePrinterDevice::end_job() {
  spooler_.close_input();
  if (!spooler_.running()) return;
  // A job whose write failed has been reported already: the spooler, which
  // may never end by itself then, is stopped.
  if (failed_) {
    spooler_.stop();
    return;
  }
  // Waited for until it has taken the whole job.
  const ChildStatus status = spooler_.wait();
  if (status.ending == ChildStatus::Ending::unknown || status.succeeded()) return;
  fatal_error(ErrorCode::DeviceFault, job_failure(status));
}

void PipePrinterDevice::close() { end_job(); }

std::string PipePrinterDevice::job_failure(const ChildStatus& status) const {
  std::string how = status.text();
  std::string said = spooler_.error_tail();
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  if (!said.empty()) how += ": " + said;
  return host_reason(printer_name("|" + command_), how);
}

// --- the configured device ---

std::unique_ptr<PrinterDevice> printer_device_from_environment() {
  const char* setting = std::getenv("VELOTRAK_PRINTER");
  std::string_view value = setting ? setting : "";
  if (value.empty()) return std::make_unique<FilePrinterDevice>("/dev/lp0", true);
  if (value.front() == '|')
    return std::make_unique<PipePrinterDevice>(std::string(value.substr(1)));
  return std::make_unique<FilePrinterDevice>(std::string(value));
}

}  // namespace velotrak
