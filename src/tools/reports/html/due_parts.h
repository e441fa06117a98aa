#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/command_host.h"
#include "tools/garage/garage_wear.h"
#include "tools/reports/html/year_report.h"
#include "tools/rider_settings.h"

namespace velotrak {

// The garage as the year report reads it: its entries and the rides of its
// bikes, fed one at a time, for the parts that are due.
class DueParts {
 public:
  // Reads the garage of the first data file (or of the `garage` setting).
  // Lines that cannot be read are named on standard error and left out.
  DueParts(CommandHost& host, const RiderSettings& settings, const std::string& first_file);

  void add(const LoggedRide& ride) {
    if (rides_) rides_->add(ride);
  }

  // The data files that `velotrak parts` reads when none is named.
  std::vector<std::string> files(FileHost& files, const std::string& first_file) const;

  // Whether there is a garage: without one the report has no parts.
  bool found() const { return rides_.has_value(); }
  // Whether it read without a failure.
  bool ok() const { return ok_; }

  // The parts due or over today, bike by bike, as `velotrak parts`
  // computes their wear.
  std::vector<DuePart> due(CalendarDate today, Units units) const;

 private:
  std::string path_;
  std::vector<GarageEntry> entries_;
  std::optional<GarageRides> rides_;
  bool ok_ = true;
};

}  // namespace velotrak
