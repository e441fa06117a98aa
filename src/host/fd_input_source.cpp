/*
 * Turns one wait on a descriptor into a status: poll watches the input and the signal pipe
 * together, and at most one read follows. A caller therefore gets its input in pieces of up to
 * 4096 bytes, cut wherever the read stopped. Once ended_ is set, later waits return before
 * polling. Failures that are neither an end nor a reason to wait again go to fatal_error.
 */
#include "host/fd_input_source.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

#include "base/fatal_error.h"
#include "host/host_reason.h"
#include "host/signals.h"

namespace velotrak {

namespace {

constexpr std::size_t kReadChunk = 4096;

}  // namespace

FdInputSource::FdInputSource(int fd) : fd_(fd), terminal_(fd >= 0 && ::isatty(fd) == 1) {}

InputSource::Status FdInputSource::wait_read(std::string& bytes, int timeout_ms) {
  if (ended_) return Status::End;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {signals::wake_fd(), POLLIN, 0}};
  // Without a wake descriptor (negative) poll is given the input alone, and the count of 1 also
  // skips the signal check below.
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  const int ready = ::poll(fds, count, timeout_ms < 0 ? -1 : timeout_ms);
  if (ready < 0) {
    if (errno == EINTR) return Status::Woken;
    const int err = errno;
    fatal_error(err == ENOMEM ? ErrorCode::OutOfMemory : ErrorCode::DeviceIOError,
                host_reason("standard input", err));
  }
  if (ready == 0) return Status::Timeout;
  // A signal first: an end request must not wait behind a stream of keys.
  if (count == 2 && (fds[1].revents & POLLIN)) {
    signals::drain_wake();
    return Status::Woken;
  }
  if (fds[0].revents & POLLNVAL) {  // standard input was closed
    ended_ = true;
    return Status::End;
  }
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return Status::Timeout;
  char buffer[kReadChunk];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    bytes.append(buffer, static_cast<std::size_t>(n));
    return Status::Data;
  }
  if (n == 0) {
    ended_ = true;
    return Status::End;
  }
  if (errno == EINTR) return Status::Woken;
  // Poll saw the input ready but a non-blocking read found nothing, so this Timeout can come
  // before timeout_ms has passed.
  if (errno == EAGAIN || errno == EWOULDBLOCK) return Status::Timeout;
  if (errno == EIO) {  // the terminal hung up
    ended_ = true;
    return Status::End;
  }
  const int err = errno;
  fatal_error(ErrorCode::DeviceIOError, host_reason("standard input", err));
}

}  // namespace velotrak
