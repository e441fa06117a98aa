/*
 * Reads the garage once, on construction, then takes the report's rides and picks out the parts
 * that are due. rides_ has a value only once the garage has been read, and the other methods take
 * an empty one to mean no garage. due() counts the rides added so far, so it belongs after the
 * last add().
 */
#include "tools/reports/html/due_parts.h"

#include "tools/garage/garage_store.h"
#include "tools/garage/parts_command.h"

namespace velotrak {

DueParts::DueParts(CommandHost& host, const RiderSettings& settings,
                   const std::string& first_file) {
  const std::string& path = path_ = garage_path(settings, first_file);
  const GarageText text = read_garage_text(host.files(), path);
  // A missing garage is not a failure: ok_ stays true while found() is false.
  if (text.status == GarageText::Status::missing) return;
  if (text.status == GarageText::Status::failed) {
    host.write_error(text.failure);
    ok_ = false;
    return;
  }
  GarageReading reading = read_garage(text.bytes, settings.date_order);
  for (const GarageError& error : reading.errors) {
    host.write_error("velotrak: " + path + ": line " + std::to_string(error.line) + ": " +
                     error.message + "\n");
    ok_ = false;
  }
  // Filled before rides_, which is built from these entries.
  entries_ = std::move(reading.entries);
  rides_.emplace(entries_);
}

std::vector<std::string> DueParts::files(FileHost& files, const std::string& first_file) const {
  if (!rides_) return {first_file};
  return garage_files(files, path_, entries_);
}

std::vector<DuePart> DueParts::due(CalendarDate today, Units units) const {
  std::vector<DuePart> parts;
  if (!rides_) return parts;
  for (BikeWear& bike : garage_wear(entries_, *rides_, today, units)) {
    for (PartWear& wear : bike.parts) {
      if (wear.state == PartState::due || wear.state == PartState::over) {
        parts.push_back({bike.bike, std::move(wear)});
      }
    }
  }
  return parts;
}

}  // namespace velotrak
