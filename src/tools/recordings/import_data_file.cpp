#include "tools/recordings/import_data_file.h"

#include "tools/ride_reading.h"

namespace velotrak {

namespace {

// Why nothing can be added to `name` with data after its end mark: "RideInfo.dat:
// line 9: an end-of-data mark with 2 rides after it: nothing added
// (velotrak edit joins them)".
std::string mark_refusal(const std::string& name, const EndMark& mark) {
  const bool rides = mark.rides == mark.lines;
  std::string text = name + ": line " + std::to_string(mark.line) + ": an end-of-data mark with " +
                     std::to_string(mark.lines);
  text += rides ? " ride" : " line";
  if (mark.lines != 1) text += 's';
  return text + " after it: nothing added (velotrak edit joins them)";
}

}  // namespace

ImportRideFile::ImportRideFile(FileHost& files, std::string name)
    : file_(files), name_(std::move(name)) {}

void ImportRideFile::open(bool for_appending) {
  if (for_appending) {
    file_.open_file(name_, OpenMode::append);
    // Locked before any line is read, so that the rides compared and the rides appended belong to
    // one locked stretch.
    file_.hold_lock();
  } else {
    try {
      file_.open_file(name_, OpenMode::read);
    } catch (const FatalError& error) {
      // A file that is not there yet holds no rides.
      if (error.code() == ErrorCode::FileNotFound) return;
      throw;
    }
  }
  // Not reached for a missing file, whose unset lines_ makes next() report the end at once.
  lines_.emplace(file_.lines());
}

bool ImportRideFile::next(RideRecord& ride, std::string& damage) {
  if (!lines_) return false;
  if (!lines_->next(line_)) {
    // Data after an end mark: an append would write over it. Refused
    // before any ride is taken (a dry run too), in one line.
    const std::optional<EndMark> mark = lines_->end_mark();
    lines_.reset();
    if (mark && mark->lines > 0)
      fatal_error(ErrorCode::PathFileAccessError, mark_refusal(name_, *mark));
    return false;
  }
  damage.clear();
  if (line_.is_ride()) {
    ride = line_.ride;
  } else {
    damage = "velotrak: " + name_ + ": line " + std::to_string(line_.number) + ": " +
             damage_text(line_) + '\n';
  }
  return true;
}

void ImportRideFile::append(const RideRecord& ride) {
  // Appending ends the reading for good.
  lines_.reset();
  file_.write_record(ride);
}

void ImportRideFile::close() {
  lines_.reset();
  file_.close_file();
}

std::string ImportRideFile::failure_line(const FatalError& error) {
  // The lines' damage is told line by line; what fails is the host.
  return velotrak::failure_line(name_, error, std::nullopt);
}

}  // namespace velotrak
