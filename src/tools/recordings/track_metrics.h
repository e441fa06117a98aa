#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "tools/recordings/fastest_stretch.h"

namespace velotrak {

// One timed point of a recording. A point has a position, a device
// distance (TCX DistanceMeters, FIT record distance: metres from the start
// of the activity), or both.
struct TrackPoint {
  double time = 0.0;  // seconds since 1970-01-01 UTC
  bool has_position = false;
  double latitude = 0.0, longitude = 0.0;  // degrees
  bool has_distance = false;
  double distance_m = 0.0;
  bool has_elevation = false;
  double elevation_m = 0.0;  // above sea level
};

// What the points of a ride give, in SI units.
struct TrackSummary {
  std::size_t points = 0;
  double start_time = 0.0;  // the first point's time
  double end_time = 0.0;    // the last point's time
  double distance_m = 0.0;
  double moving_s = 0.0;
  bool has_fastest_stretch = false;  // a stretch of max_speed_min_duration was seen
  double fastest_stretch = 0.0;      // its speed, m/s
  std::size_t with_position = 0;     // the points that have a position
  std::optional<double> climb_m;     // the ascent of the points' elevations, where they have them
};

// How far the elevations must rise or fall before it counts as climbing
// or descending: GPS noise of a few metres is kept out.
inline constexpr double climb_hysteresis_m = 5.0;

// The slowest interval that still counts as moving: 1 km/h.
inline constexpr double moving_speed_threshold = 1000.0 / 3600.0;
// The shortest stretch whose speed can be the maximum speed.
inline constexpr double max_speed_min_duration = 10.0;
// Faster than this no bicycle is ridden: 150 km/h.
inline constexpr double fastest_ride_speed = 150000.0 / 3600.0;
// Longer than this no one ride lasts: a device's time or distance beyond it
// (at the fastest speed) is no figure of a ride.
inline constexpr double longest_ride_time = 48.0 * 3600.0;

// The figures of a ride's points, taken point by point in constant memory.
//
// Between two consecutive points of a segment the distance is the
// difference of their device distances when both have one, else the
// great-circle distance when both have a position, else 0 (and the
// great-circle distance where the device distance goes backwards). The trip
// distance is the sum of these within segments, or, when any point had a
// device distance and it never went backwards, the last device distance
// minus the first. An interval
// is moving time when it lasts longer than 0 s at 1 km/h or faster; one of
// 0 s (or a time running backwards, taken as 0 s) adds its distance but no
// time. The fastest stretch is that of consecutive points of one segment
// lasting at least 10 s. No distance or time is counted across the gap
// between two segments.
//
// The climb is the sum of the rises of the points' elevations, each counted
// once the elevation is climb_hysteresis_m above the last turn (and a turn
// downwards once it is as far below).
//
// Before that, the points a device's glitches wrote are passed over:
// - Time: a point whose time runs backwards, or jumps more than a minute
//   ahead, is held with the points that follow it on its own timeline.
//   When a later point goes on from the last point taken, the held ones
//   were a glitch of the clock and are left out; when the held points
//   last a minute (or are 64), the clock was right (a pause, or a clock
//   set back: then a new segment begins, nothing counted across the step).
// - Place: a point reached from the last one taken faster than 150 km/h
//   is held; when the next point goes on from the last one taken, it was
//   off the track and is left out; when the next goes on from it, the
//   track moved on there (the jump itself is not counted).
class TrackMetrics {
 public:
  void start_segment();
  void add_point(const TrackPoint& point);
  TrackSummary summary() const;
  std::size_t points() const { return points_; }

  // The longest step ahead in time that is no jump of the clock.
  static constexpr double max_time_step = 60.0;
  // How long, or how many points, a timeline of held points must last
  // to be taken.
  static constexpr double held_time_taken = 60.0;
  static constexpr std::size_t held_points_taken = 64;

 private:
  void settle_held();
  void take(const TrackPoint& point);
  void measure(const TrackPoint& point);
  bool plausible_after(const TrackPoint& from, const TrackPoint& point) const;
  double step_between(const TrackPoint& from, const TrackPoint& point) const;

  // The time filter: the last time taken, the points held.
  bool timed_ = false;
  double last_time_ = 0.0;
  std::vector<TrackPoint> held_;
  bool held_backwards_ = false;
  // The place filter: a point reached too fast from the last one.
  std::optional<TrackPoint> jumped_;

  FastestStretch fastest_{max_speed_min_duration};
  TrackPoint previous_{};
  bool in_segment_ = false;  // previous_ holds this segment's last point
  double segment_distance_ = 0.0;
  std::size_t points_ = 0;
  double start_time_ = 0.0, end_time_ = 0.0;
  double path_distance_ = 0.0;
  double moving_s_ = 0.0;
  bool has_device_distance_ = false;
  std::size_t with_position_ = 0;
  // The climbing: the ascent counted, and the elevation it is counted from
  // (the last one that rose or fell by the hysteresis).
  bool has_elevation_ = false;
  double ascent_m_ = 0.0, reference_elevation_ = 0.0;
  bool device_distance_backwards_ = false;  // then the steps make the trip
  double first_device_distance_ = 0.0, last_device_distance_ = 0.0;
};

}  // namespace velotrak
