#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/fatal_error.h"
#include "data/file_host.h"
#include "data/ride_file.h"
#include "data/ride_lines.h"
#include "data/ride_record.h"

namespace velotrak {

// The subcommands read a data file a ride per line (data/ride_lines.h): a
// line is a ride when it holds exactly the seven fields of the record
// format as the program's reader takes them, and any other line is damage
// at that line, so that a line cut in half costs that line and no other.
// (The screens read as the format has always been read, field after field
// across line ends.)

// Why reading a data file stopped: the line for standard error, and
// whether the file could not even be opened (then there is nothing to
// report or export).
struct ReadFailure {
  std::string message;
  bool at_open = false;
};

// Hands every line of the data file `name` to `each`, in order, then to
// `mark` the end-of-data mark that leaves lines after it unread, if there
// is one (data/end_mark.h). A failure of the host ends the reading: its
// message. What `each` raises (a failed write of the output) goes to the
// caller.
std::optional<ReadFailure> read_data_lines(FileHost& files, const std::string& name,
                                           const std::function<void(const FileLine&)>& each,
                                           const std::function<void(const EndMark&)>& mark = {});

// How reading the rides went: a failure that ended it, and the damaged
// lines met before.
struct RideReading {
  std::optional<ReadFailure> failure;
  std::uint64_t damaged = 0;
  bool end_mark = false;  // lines after an end-of-data mark were not read
  bool ok() const { return !failure && damaged == 0 && !end_mark; }
};

// Hands every line of the data file `name` that is a ride to `each`, and
// for every damaged line "velotrak: NAME: line N: what is wrong" to
// `damaged`, and so for an end-of-data mark that leaves lines unread.
RideReading read_ride_lines(FileHost& files, const std::string& name,
                            const std::function<void(const FileLine&)>& each,
                            const std::function<void(std::string_view line)>& damaged);

// The same, handing on only the rides.
RideReading read_rides(FileHost& files, const std::string& name,
                       const std::function<void(const RideRecord&)>& each,
                       const std::function<void(std::string_view line)>& damaged);

// The line on standard error for a failure while the data file `name` was
// read or written: "velotrak: NAME: line N: message", the line left out
// when there is none; the host's reason when the host failed; "No such
// file" for a missing one.
std::string failure_line(const std::string& name, const FatalError& error,
                         std::optional<std::uint64_t> line);

}  // namespace velotrak
