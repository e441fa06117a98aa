#include "tools/ride_reading.h"

namespace velotrak {

std::string failure_line(const std::string& name, const FatalError& error,
                         std::optional<std::uint64_t> line) {
  if (error.code() == ErrorCode::FileNotFound) return "velotrak: " + name + ": No such file\n";
  if (!line && !error.host_reason().empty()) return "velotrak: " + error.host_reason() + "\n";
  std::string text = "velotrak: " + name + ": ";
  if (line) text += "line " + std::to_string(*line) + ": ";
  text += error_message(error.code());
  return text + "\n";
}

std::optional<std::uint64_t> line_of_failure(RideFile& file, const FatalError& error,
                                             std::uint64_t start) {
  if (!error.host_reason().empty() || !file.is_open()) return std::nullopt;
  try {
    return file.line_at(start);
  } catch (const FatalError&) {
    return std::nullopt;  // no line to name: the message alone
  }
}

std::optional<ReadFailure> read_rides(FileHost& files, const std::string& name,
                                      const std::function<void(const RideRecord&)>& each) {
  RideFile ride_file(files);
  try {
    ride_file.open_file(name, OpenMode::read);
  } catch (const FatalError& error) {
    return ReadFailure{failure_line(name, error, std::nullopt), true};
  }
  RideRecord ride;
  std::uint64_t start = 0;
  for (;;) {
    // Only the reading is the file's failure: what `each` raises (a failed
    // write of the output) goes to the caller.
    try {
      if (ride_file.at_end()) {
        ride_file.close_file();
        break;
      }
      start = ride_file.read_offset();
      ride_file.read_record(ride);
    } catch (const FatalError& error) {
      return ReadFailure{failure_line(name, error, line_of_failure(ride_file, error, start)), false};
    }
    each(ride);
  }
  return std::nullopt;
}

}  // namespace velotrak
