/*
 * Takes an exclusive flock by trying, sleeping briefly and trying again, because a blocking call
 * would leave no turn for requests, the hook or the notice. The notice flag, the hook and the sign
 * are shared by the whole process and are read afresh on each pass of a wait. When a sign is set
 * it is used in place of standard error.
 */
#include "host/file_lock.h"

#include <sys/file.h>

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "host/host_reason.h"
#include "host/signals.h"
#include "host/standard_streams.h"

namespace velotrak {

namespace {

// How long a wait for another program's lock sleeps between tries, unless
// a signal comes first.
constexpr int kLockRetryMs = 10;
// How long a wait goes on before it is said.
constexpr std::int64_t kNoticeAfterMs = 1000;

bool g_notice = false;

std::function<void()>& wait_hook() {
  static std::function<void()> hook;
  return hook;
}

std::function<void(std::string_view)>& wait_sign() {
  static std::function<void(std::string_view)> sign;
  return sign;
}

std::int64_t now_ms() {
  // The monotonic clock keeps a change of the system time from stretching or cutting the measured
  // wait.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void set_lock_wait_notice(bool on) { g_notice = on; }

void set_lock_wait_hook(std::function<void()> hook) { wait_hook() = std::move(hook); }

void set_lock_wait_sign(std::function<void(std::string_view text)> sign) {
  wait_sign() = std::move(sign);
}

void lock_data_file(int fd, const std::string& name) {
  // -1 stands for no failed try yet, so a lock that is free at once never reads the clock.
  std::int64_t started = -1;
  bool told = false;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err != EINTR && err != EWOULDBLOCK) {
      fatal_error(ErrorCode::PathFileAccessError, host_reason(name, err));
    }
    end_if_requested();
    if (started < 0) started = now_ms();
    if (!told && (g_notice || wait_sign()) && now_ms() - started > kNoticeAfterMs) {
      const std::string text = "waiting for " + name + ": another program holds it";
      if (wait_sign()) {
        wait_sign()(text);
      } else {
        write_standard_error("velotrak: " + text + "\n");
      }
      told = true;
    }
    // Only a held lock is slept on; a try cut short by a signal (EINTR) is repeated without the
    // pause.
    if (err == EWOULDBLOCK) signals::wait_for_signal(kLockRetryMs);
    if (wait_hook()) wait_hook()();
    end_if_requested();
  }
  if (told && wait_sign()) wait_sign()("");
}

}  // namespace velotrak
