/*
 * Connects a subcommand to the process's standard streams and environment. Each failure on
 * standard output, whether in a write or in the final close, goes through output_failed(), which
 * ends in a fatal error.
 */
#include "host/posix_command_host.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/fatal_error.h"
#include "host/file_errors.h"
#include "host/host_reason.h"
#include "host/standard_streams.h"
#include "host/write_fully.h"

namespace velotrak {

void PosixCommandHost::output_failed(int err) {
  // Noted first, since fatal_error does not return and output_broken() is asked afterwards.
  if (err == EPIPE) output_broken_ = true;
  fatal_error(io_failure(err), host_reason("standard output", err));
}

void PosixCommandHost::write_output(std::string_view text) {
  if (text.empty()) return;
  // Closed at the start, and /dev/null in its place since.
  if (standard_output_was_closed()) output_failed(EBADF);
  const WriteResult result = write_fully(STDOUT_FILENO, text);
  if (result.error != 0) output_failed(result.error);
}

// Closing brings out errors that the host reports only then, after writes that seemed to succeed.
void PosixCommandHost::finish_output() {
  if (standard_output_was_closed()) return;
  // A close interrupted by a signal has still closed the descriptor.
  if (::close(STDOUT_FILENO) != 0 && errno != EINTR) output_failed(errno);
}

void PosixCommandHost::write_error(std::string_view text) { write_standard_error(text); }

std::optional<std::string> PosixCommandHost::environment(std::string_view name) const {
  const char* value = std::getenv(std::string(name).c_str());
  // A variable that is set but empty gives an empty string, not nullopt.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

int PosixCommandHost::output_columns() const { return standard_output_columns(); }

bool PosixCommandHost::locale_is_utf8() const { return velotrak::locale_is_utf8(); }

}  // namespace velotrak
