/*
 * Repeats write(), or pwrite() when an offset is given, until all bytes are out or an error stops
 * it; the count written comes back beside the error, so a caller can go on from there.
 */
#include "host/write_fully.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace velotrak {

WriteResult write_fully(int fd, std::string_view bytes, std::optional<std::uint64_t> offset,
                        bool (*keep_going_after_interrupt)()) {
  WriteResult result;
  while (result.written < bytes.size()) {
    const char* data = bytes.data() + result.written;
    const std::size_t left = bytes.size() - result.written;
    const ssize_t n = offset
                          ? ::pwrite(fd, data, left, static_cast<off_t>(*offset + result.written))
                          : ::write(fd, data, left);
    if (n > 0) {
      result.written += static_cast<std::size_t>(n);
      // A write cut short by a signal: the caller may want to stop here.
      if (result.written < bytes.size() && keep_going_after_interrupt != nullptr &&
          !keep_going_after_interrupt()) {
        result.error = EINTR;
        break;
      }
      continue;
    }
    if (n < 0 && errno == EINTR &&
        (keep_going_after_interrupt == nullptr || keep_going_after_interrupt())) {
      continue;
    }
    // A result of 0 sets no errno, so it is reported as a full disk instead of being tried for
    // ever.
    result.error = n == 0 ? ENOSPC : errno;
    break;
  }
  return result;
}

}  // namespace velotrak
