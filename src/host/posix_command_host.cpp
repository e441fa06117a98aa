/*
 * Gives the subcommands their output, environment, small text files and date through POSIX calls.
 * Failures of standard output meet in output_failed, which does not return, while read_text_file
 * hands its failures back in the result for the caller to judge. finish_output closes the
 * descriptor, so it has to come after the last write_output.
 */
#include "host/posix_command_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "host/file_errors.h"
#include "host/host_reason.h"
#include "host/standard_streams.h"
#include "host/text_file_writer.h"
#include "host/unique_fd.h"
#include "host/write_fully.h"

namespace velotrak {

void PosixCommandHost::output_failed(int err) {
  // Set before fatal_error, since nothing after that call runs; output_broken() can then tell a
  // vanished reader from other failures.
  if (err == EPIPE) output_broken_ = true;
  fatal_error(io_failure(err), host_reason("standard output", err));
}

void PosixCommandHost::write_output(std::string_view text) {
  if (text.empty()) return;
  // Closed at the start, and /dev/null in its place since.
  if (standard_output_was_closed()) output_failed(EBADF);
  // A break lets the piece (whole lines) get out; an end request stops a
  // write that a reader which stopped reading would keep waiting.
  const WriteResult result = write_fully(STDOUT_FILENO, text, std::nullopt, no_terminate_request);
  // If no end request is pending and this returns, the EINTR is reported as a failure by the next
  // line.
  if (result.error == EINTR) end_if_requested();
  if (result.error != 0) output_failed(result.error);
}

void PosixCommandHost::finish_output() {
  // Output that was closed from the start is an error only for a subcommand that writes some text.
  if (standard_output_was_closed()) return;
  // A close interrupted by a signal has still closed the descriptor.
  if (::close(STDOUT_FILENO) != 0 && errno != EINTR) output_failed(errno);
}

void PosixCommandHost::write_error(std::string_view text) { write_standard_error(text); }

std::optional<std::string> PosixCommandHost::environment(std::string_view name) const {
  // getenv needs a terminating null, which a string_view need not have, hence the copy. A variable
  // set to nothing comes back as an empty string, not as nullopt.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

int PosixCommandHost::output_columns() const { return standard_output_columns(); }

int PosixCommandHost::output_rows() const { return standard_output_rows(); }

// The qualified name reaches the free function; unqualified, the member would call itself without
// end.
bool PosixCommandHost::locale_is_utf8() const { return velotrak::locale_is_utf8(); }

TextFile PosixCommandHost::read_text_file(const std::string& path) {
  // A settings file is small: one larger than this is not one.
  constexpr off_t kLargest = off_t{1} << 20;
  const auto failed = [&](int err) {
    return TextFile{TextFile::Status::failed, "", host_reason(path, err)};
  };
  // O_NONBLOCK keeps the open of a FIFO without a writer from hanging before the file type can be
  // checked.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  // A missing file gives a default TextFile, so the caller can tell it from one that exists but
  // cannot be read.
  if (!fd) return errno == ENOENT ? TextFile{} : failed(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failed(errno);
  // fstat succeeded and left no error to pass on, so EINVAL supplies the reason for a directory,
  // FIFO or device.
  if (!S_ISREG(info.st_mode)) return failed(EINVAL);
  if (info.st_size > kLargest) return failed(EFBIG);
  TextFile text{TextFile::Status::read, "", ""};
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed(errno);
    if (got == 0) break;
    text.bytes.append(block, static_cast<std::size_t>(got));
    // The file may grow after fstat, so the limit is checked again on the bytes read; exactly
    // 1048576 bytes still pass.
    if (text.bytes.size() > static_cast<std::size_t>(kLargest)) return failed(EFBIG);
  }
  return text;
}

std::optional<std::string> PosixCommandHost::write_text_file(const std::string& path,
                                                             std::string_view bytes) {
  return replace_text_file(path, bytes);
}

CalendarDate PosixCommandHost::today() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || ::localtime_r(&now, &local) == nullptr) {
    fatal_error(ErrorCode::DeviceUnavailable, "the clock: no local date");
  }
  // tm counts years from 1900 and months from 0: 124, 0 and 5 become 2024, 1 and 5.
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace velotrak
