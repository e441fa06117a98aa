#include "tools/recordings/import_data_file.h"

#include "base/fatal_error.h"

namespace velotrak {

bool DataFileRides::next(RideRecord& ride) {
  if (!opened_) {
    opened_ = true;
    try {
      file_.open_file(name_, OpenMode::read);
    } catch (const FatalError& error) {
      if (error.code() == ErrorCode::FileNotFound) return false;
      throw;
    }
  }
  if (!file_.is_open()) return false;
  if (file_.at_end()) {
    file_.close_file();
    return false;
  }
  start_ = file_.read_offset();
  file_.read_record(ride);
  return true;
}

void DataFileAppend::append(const RideRecord& ride) {
  if (!file_.is_open()) file_.open_file(name_, OpenMode::append);
  file_.write_record(ride);
}

}  // namespace velotrak
