#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/fatal_error.h"
#include "data/file_host.h"
#include "data/ride_file.h"
#include "data/ride_record.h"

namespace velotrak {

// Why reading a data file stopped: the line for standard error, and
// whether the file could not even be opened (then there is nothing to
// report or export).
struct ReadFailure {
  std::string message;
  bool at_open = false;
};

// Reads every ride of the data file `name` with the program's reader,
// handing each to `each`. On a failure the rides before it have been handed
// on; the message names the line where the ride that failed began.
std::optional<ReadFailure> read_rides(FileHost& files, const std::string& name,
                                      const std::function<void(const RideRecord&)>& each);

// The line on standard error for a failure while the data file `name` was
// read or written: "velotrak: NAME: line N: message", the line left out
// when there is none; the host's reason when the host failed; "No such
// file" for a missing one.
std::string failure_line(const std::string& name, const FatalError& error,
                         std::optional<std::uint64_t> line);

// The line where the ride that failed began (at `start`), for a failure of
// the file's contents; nothing for a failure of the host, or when the file
// is not open to be looked at.
std::optional<std::uint64_t> line_of_failure(RideFile& file, const FatalError& error,
                                             std::uint64_t start);

}  // namespace velotrak
