#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/calendar.h"
#include "data/file_host.h"

namespace velotrak {

// Long output is handed on in pieces of about this size, so that memory
// stays the same for a data file of any size.
inline constexpr std::size_t kOutputPiece = std::size_t{64} << 10;

// A text file read whole (the rider's settings): its bytes, or that it is
// not there, or why it could not be read ("config: Permission denied").
struct TextFile {
  enum class Status { read, missing, failed };
  Status status = Status::missing;
  std::string bytes;
  std::string reason;  // for failed: the host's words, "PATH: why"
};

// What a subcommand gets of the host: the data files, standard output and
// standard error, and the settings of its environment. host/ has the real
// one; the tests give an in-memory one.
class CommandHost {
 public:
  virtual ~CommandHost() = default;

  virtual FileHost& files() = 0;
  // Writes to standard output. A failure (a full disk, a closed stream)
  // raises a FatalError with the host's words ("standard output: No space
  // left on device"): output that did not arrive is never success.
  virtual void write_output(std::string_view text) = 0;
  // Closes standard output after the last write: a failure of writes that
  // the system had taken shows here, and raises as above.
  virtual void finish_output() = 0;
  // Writes to standard error (what failed; nothing is left to report a
  // failure of its own).
  virtual void write_error(std::string_view text) = 0;

  // An environment variable's value; nothing when it is not set.
  virtual std::optional<std::string> environment(std::string_view name) const = 0;
  // The width of the terminal on standard output; 0 when it is none or
  // does not tell.
  virtual int output_columns() const = 0;
  // The height of the terminal on standard output, in rows; 0 when it is
  // none or does not tell.
  virtual int output_rows() const = 0;
  // Whether the user's locale writes UTF-8.
  virtual bool locale_is_utf8() const = 0;

  // Reads a regular file whole by its path (not a data file: no name rules,
  // no lock).
  virtual TextFile read_text_file(const std::string& path) = 0;
  // Writes a text file whole by its path (not a data file: the config
  // file, a report written with --output), its folders made when missing:
  // a new file beside it, synced, then renamed over it, so that the path
  // holds the old content or the new, never a part. Returns nothing, or the
  // host's words for the failure ("out/2026.html: Permission denied"; the
  // old file is kept).
  virtual std::optional<std::string> write_text_file(const std::string& path,
                                                     std::string_view bytes) = 0;
  // Today's date on the local clock.
  virtual CalendarDate today() const = 0;
};

}  // namespace velotrak
