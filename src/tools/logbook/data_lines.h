#pragma once

#include <functional>
#include <optional>
#include <string>

#include "data/file_host.h"
#include "tools/logbook/log_check.h"
#include "tools/ride_reading.h"

namespace velotrak {

// Reads the data file `name` a ride per line: a line is a ride when it
// holds exactly the seven fields as the program's reader takes them, any
// other line is damage at that line. Every line goes to `each` in order.
// The data ends at the first 0x1A; 0x00 bytes are passed over, and a rest
// of them is the end. A failure of the host ends the reading: its message
// (at_open when the file could not be opened).
std::optional<ReadFailure> read_data_lines(FileHost& files, const std::string& name,
                                           const std::function<void(const LogLine&)>& each);

}  // namespace velotrak
