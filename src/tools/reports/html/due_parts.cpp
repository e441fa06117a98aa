#include "tools/reports/html/due_parts.h"

#include <cmath>

#include "tools/reports/figure_text.h"

namespace velotrak {

namespace {

// The used part of an interval in its own measure.
std::string used_text(const PartWear& wear, Units units) {
  switch (wear.current.every->unit) {
    case IntervalUnit::km:
    case IntervalUnit::mi:
      return distance_text(wear.used, units);
    case IntervalUnit::hours:
      return hours_minutes(wear.used) + " h";
    default:
      break;
  }
  const auto days = static_cast<long long>(std::llround(wear.used));
  return std::to_string(days) + (days == 1 ? " day" : " days");
}

}  // namespace

DueParts::DueParts(CommandHost& host, const RiderSettings& settings, const std::string& first_file) {
  const std::string path = garage_path(settings, first_file);
  const TextFile file = host.read_text_file(path);
  if (file.status == TextFile::Status::missing) return;
  if (file.status == TextFile::Status::failed) {
    host.write_error("velotrak: " + file.reason + "\n");
    ok_ = false;
    return;
  }
  GarageReading reading = read_garage(file.bytes, settings.date_order);
  for (const GarageError& error : reading.errors) {
    host.write_error("velotrak: " + path + ": line " + std::to_string(error.line) + ": " +
                     error.message + "\n");
    ok_ = false;
  }
  entries_ = std::move(reading.entries);
  rides_.emplace(entries_);
}

std::vector<PartRow> DueParts::rows(CalendarDate today, Units units) const {
  std::vector<PartRow> rows;
  if (!rides_) return rows;
  for (const BikeWear& bike : garage_wear(entries_, *rides_, today, units)) {
    for (const PartWear& wear : bike.parts) {
      if (wear.state != PartState::due && wear.state != PartState::over) continue;
      rows.push_back({bike.bike, wear.part, wear.current.what, iso_date_text(wear.current.since),
                      used_text(wear, units), interval_text(*wear.current.every),
                      wear.state == PartState::over});
    }
  }
  return rows;
}

}  // namespace velotrak
