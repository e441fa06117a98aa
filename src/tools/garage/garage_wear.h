#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/calendar.h"
#include "tools/garage/garage_file.h"
#include "tools/reports/ride_set.h"
#include "tools/rider_settings.h"

namespace velotrak {

// The wear of the parts of the garage's bikes: what every report that shows
// parts (`velotrak parts`, its JSON, the HTML report) computes its numbers
// with, so that they agree.
//
//   GarageRides rides(garage.entries);
//   read_selected_rides(host, selection, settings, [&](const LoggedRide& r) { rides.add(r); });
//   std::vector<BikeWear> bikes = garage_wear(garage.entries, rides, host.today(), settings.units);

// The rides of the bikes that the garage names, summed per day: a bike's
// part is measured by the rides of that bike dated on or after the day it
// was put on (and before the day it was replaced). Memory grows with the
// days ridden, not with the rides.
class GarageRides {
 public:
  explicit GarageRides(const std::vector<GarageEntry>& entries);

  // A ride of a report's selection: counted when its bike (matched without
  // regard to case) is one of the garage's.
  void add(const LoggedRide& ride);
  void add(std::string_view bike, std::optional<CalendarDate> date, double distance, double hours);

  struct DaySum {
    std::uint64_t rides = 0;
    double distance = 0;
    double hours = 0;
  };
  struct Bike {
    std::string name;                               // as the garage first writes it
    std::unordered_map<std::int64_t, DaySum> days;  // by day_number
    std::uint64_t undated = 0;
  };
  const std::vector<Bike>& bikes() const { return bikes_; }

 private:
  Bike* find(std::string_view bike);
  std::vector<Bike> bikes_;
  std::size_t last_ = 0;  // the bike of the ride before, looked at first
};

// One part from the day it was put on to the day it was replaced, or for
// the part on the bike now, to today.
struct PartSpan {
  std::uint64_t line = 0;  // the garage's line
  std::string what;
  CalendarDate since;
  std::optional<CalendarDate> until;  // the replacement's day; none for the part on now
  std::optional<ServiceInterval> every;
  std::uint64_t rides = 0;
  double distance = 0;    // in the log's units
  double hours = 0;       // riding time
  std::int64_t days = 0;  // from `since` to `until` (or today; 0 before `since`)
};

// Where a part stands against its interval: within 10% of it is due, past
// it is over.
enum class PartState { no_interval, ok, due, over };
std::string_view part_state_text(PartState state);  // "", "ok", "due", "over"

struct PartWear {
  std::string part;  // lower case; "service" for the service of the whole bike
  PartSpan current;
  PartState state = PartState::no_interval;
  // With an interval: how much of it is used and its limit, in its own
  // measure (a distance in the log's units, riding hours, or days), and
  // for a calendar interval the day it ends.
  double used = 0;
  double limit = 0;
  std::optional<CalendarDate> due_date;
  // The parts before it that were replaced, oldest first, with the
  // averages of how long they lasted (0 when there are none).
  std::vector<PartSpan> earlier;
  double average_distance = 0;
  double average_hours = 0;
  double average_days = 0;

  double left() const { return limit - used; }  // negative when over
};

struct BikeWear {
  std::string bike;
  std::uint64_t rides = 0;      // its dated rides in the selection
  double distance = 0;          // theirs
  std::uint64_t undated = 0;    // its rides without a date that can be read: in no part
  std::vector<PartWear> parts;  // the service first, then by part name
};

// The garage's bikes (in the order the garage first names them) with each
// part on them now. A later entry for the same bike and part replaces the
// one before from its date (entries of one day in file order); a
// replacement without an interval keeps the interval of the part it
// replaces. `units` is the log's: distance intervals in the other unit are
// converted.
std::vector<BikeWear> garage_wear(const std::vector<GarageEntry>& entries, const GarageRides& rides,
                                  CalendarDate today, Units units);

// The date `amount` calendar units after `date` (a month on from 31 January
// is the last day of February).
CalendarDate add_to_date(CalendarDate date, const ServiceInterval& interval);

}  // namespace velotrak
