#include "tools/recordings/import_data_file.h"

#include "tools/ride_reading.h"

namespace velotrak {

ImportRideFile::ImportRideFile(FileHost& files, std::string name)
    : file_(files), name_(std::move(name)) {}

void ImportRideFile::open(bool) {
  try {
    file_.open_file(name_, OpenMode::read);
    reading_ = true;
  } catch (const FatalError& error) {
    // A file that is not there yet holds no rides; appending creates it.
    if (error.code() != ErrorCode::FileNotFound) throw;
  }
}

bool ImportRideFile::next(RideRecord& ride) {
  if (!reading_) return false;
  if (file_.at_end()) {
    file_.close_file();
    reading_ = false;
    return false;
  }
  ride_start_ = file_.read_offset();
  file_.read_record(ride);
  return true;
}

void ImportRideFile::append(const RideRecord& ride) {
  if (reading_) {
    file_.close_file();
    reading_ = false;
  }
  if (!file_.is_open()) file_.open_file(name_, OpenMode::append);
  file_.write_record(ride);
}

void ImportRideFile::close() {
  reading_ = false;
  file_.close_file();
}

std::string ImportRideFile::failure_line(const FatalError& error) {
  const std::optional<std::uint64_t> line =
      reading_ ? line_of_failure(file_, error, ride_start_) : std::nullopt;
  return velotrak::failure_line(name_, error, line);
}

}  // namespace velotrak
