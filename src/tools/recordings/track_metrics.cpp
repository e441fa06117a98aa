/*
 * Builds a ride's totals from its points in one pass, keeping just the previous point and running
 * sums. Call start_segment() at each gap, then add_point() in recorded order; summary() changes
 * nothing and can be called at any time.
 */
#include "tools/recordings/track_metrics.h"

#include <algorithm>

#include "tools/recordings/great_circle.h"

namespace velotrak {

// Clears only what belongs to the segment; the ride's path distance, moving time and device
// distances run on.
void TrackMetrics::start_segment() {
  in_segment_ = false;
  segment_distance_ = 0.0;
  fastest_.restart();
}

void TrackMetrics::add_point(const TrackPoint& point) {
  if (points_ == 0) start_time_ = point.time;
  ++points_;
  if (point.has_distance) {
    if (!has_device_distance_) first_device_distance_ = point.distance_m;
    has_device_distance_ = true;
    last_device_distance_ = point.distance_m;
  }

  if (in_segment_) {
    double step = 0.0;
    if (point.has_distance && previous_.has_distance) {
      // A device distance that drops back adds 0, not a negative step.
      step = std::max(0.0, point.distance_m - previous_.distance_m);
    } else if (point.has_position && previous_.has_position) {
      step =
          great_circle_m(previous_.latitude, previous_.longitude, point.latitude, point.longitude);
    }
    const double duration = point.time - previous_.time;
    // An interval of 10 s counts as moving from about 2.78 m upwards.
    if (duration > 0.0 && step >= moving_speed_threshold * duration) moving_s_ += duration;
    path_distance_ += step;
    segment_distance_ += step;
  }
  // Added after the step, so a segment's first point enters at distance 0.
  fastest_.add(segment_distance_, point.time);
  // A time running backwards counts as the previous one.
  const double time = in_segment_ ? std::max(point.time, previous_.time) : point.time;
  previous_ = point;
  previous_.time = time;
  in_segment_ = true;
}

TrackSummary TrackMetrics::summary() const {
  TrackSummary summary;
  summary.points = points_;
  summary.start_time = start_time_;
  summary.distance_m = has_device_distance_
                           ? std::max(0.0, last_device_distance_ - first_device_distance_)
                           : path_distance_;
  summary.moving_s = moving_s_;
  summary.has_fastest_stretch = fastest_.found();
  summary.fastest_stretch = fastest_.found() ? fastest_.best() : 0.0;
  return summary;
}

}  // namespace velotrak
