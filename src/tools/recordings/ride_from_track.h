#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/ride_record.h"
#include "tools/recordings/local_zone.h"
#include "tools/recordings/recorded_ride.h"
#include "tools/rider_settings.h"

namespace velotrak {

enum class DistanceUnit { kilometres, miles };

// "km" or "mi" (the --units option and VELOTRAK_UNITS); nothing otherwise.
std::optional<DistanceUnit> parse_distance_unit(std::string_view text);
// "km" or "mi".
const char* unit_name(DistanceUnit unit);
// Metres per unit of distance.
double metres_per_unit(DistanceUnit unit);

// The last part of a path, after its last '/' or '\'.
std::string_view base_name(std::string_view path);

// A value as a rider types it: rounded to a whole number of `step`s
// (0.01, 0.1), halves away from zero.
double rounded(double value, double step);

// The ride of a recording's figures, its numbers as a rider types them:
// the local date of its start (MM-DD-YYYY, or DD-MM-YYYY with the rider's
// date order day first), trip distance to 0.01 of
// `unit`, total time to 0.01 h, average and maximum speed to 0.1 `unit`
// per hour; the odometer is left 0 (see chain_odometer), the comment is
// `comment`. Nothing, with the reason in `why` ("distance out of range"),
// when a number is not finite or beyond what the data file's numbers hold.
std::optional<RideRecord> ride_record_of(const RecordedRide& figures, DistanceUnit unit,
                                         const LocalZone& zone, std::string comment,
                                         std::string& why,
                                         DateOrder order = DateOrder::month_first);

// Sets the odometer of `ride` to `previous` plus its trip, to 0.01; false
// when the sum is beyond what the data file's numbers hold.
bool chain_odometer(RideRecord& ride, Single previous);

// What makes two rides the same recording, as one text: the date, the trip
// distance and total time to 0.01 and the maximum speed to 0.1, as a rider
// types them and the data file writes them, so that a ride stored with more
// digits (by hand, or by an earlier import) still matches. The maximum
// speed keeps apart two rides of one day that are alike in distance and
// time (a commute there and back).
std::string recording_key(const RideRecord& ride);

// The report line of a ride without its line end:
// "06-12-2026  42.31 km  1.52 h  Morning ride", the comment in UTF-8.
std::string ride_summary(const RideRecord& ride, DistanceUnit unit);

}  // namespace velotrak
