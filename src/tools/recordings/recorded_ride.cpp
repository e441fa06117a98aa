/*
 * Merges the figures computed from a track's points with the device's own, field by field, the
 * device's winning for climb, distance and time.
 */
#include "tools/recordings/recorded_ride.h"

#include <algorithm>

namespace velotrak {

RecordedRide recorded_ride(const TrackSummary& points, const DeviceFigures& device) {
  RecordedRide ride;
  ride.start_time = points.start_time;
  ride.points_share_one_time = points.points >= 2 && points.end_time == points.start_time;
  ride.climb_m = device.climb_m ? device.climb_m : points.climb_m;
  ride.indoor = points.points > 0 && points.with_position == 0;
  ride.distance_m = device.distance_m.value_or(points.distance_m);
  ride.time_s = device.time_s.value_or(points.moving_s);
  // Taken from the merged distance and time, so that it is the floor for whichever maximum is
  // chosen below; a time of zero gives 0 instead of a division by zero.
  const double average = ride.time_s > 0.0 ? ride.distance_m / ride.time_s : 0.0;
  double max_speed = average;
  if (points.has_fastest_stretch) {
    max_speed = points.fastest_stretch;
    // Never above what the device itself measured.
    if (device.max_speed) max_speed = std::min(max_speed, *device.max_speed);
  } else if (device.max_speed) {
    max_speed = *device.max_speed;
  }
  ride.max_speed = std::max(max_speed, average);
  return ride;
}

}  // namespace velotrak
