#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/file_host.h"

namespace velotrak {

// The garage file on disk, through the data file channel's host: read whole
// under its lock, and a line appended under the lock, whole or not at all,
// as a ride is appended to a data file.

// The garage's text. Not there: `missing`; a failure: `failed` with the
// line for standard error ("velotrak: Garage.txt: Permission denied").
struct GarageText {
  enum class Status { read, missing, failed };
  Status status = Status::missing;
  std::string bytes;
  std::string failure;
};
GarageText read_garage_text(FileHost& files, const std::string& path);

// Appends `line` (with its line end) at the end of the garage, creating the
// file when it is missing; a last line without its line end gets one in
// the same write. Under the file's lock, and again on the file the name
// refers to if another program put a new one there (an edit saves by
// rename). Nothing, or the line for standard error when it failed (then
// nothing of the line is left in the file).
std::optional<std::string> append_garage_line(FileHost& files, const std::string& path,
                                              std::string_view line);

// Whether a data file of that name can be opened for reading.
bool data_file_exists(FileHost& files, const std::string& path);

}  // namespace velotrak
