#include "host/file_lock.h"

#include <sys/file.h>

#include <cerrno>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "host/host_reason.h"
#include "host/signals.h"

namespace velotrak {

namespace {

// How long a wait for another program's lock sleeps between tries, unless
// a signal comes first.
constexpr int kLockRetryMs = 10;

}  // namespace

void lock_data_file(int fd, const std::string& name) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err != EINTR && err != EWOULDBLOCK) {
      fatal_error(ErrorCode::PathFileAccessError, host_reason(name, err));
    }
    end_if_requested();
    if (err == EWOULDBLOCK) signals::wait_for_signal(kLockRetryMs);
    end_if_requested();
  }
}

}  // namespace velotrak
