#include "tools/recordings/track_metrics.h"

#include <algorithm>

#include "tools/recordings/great_circle.h"

namespace velotrak {

void TrackMetrics::start_segment() {
  settle_held();
  jumped_.reset();
  in_segment_ = false;
  segment_distance_ = 0.0;
  fastest_.restart();
}

void TrackMetrics::add_point(const TrackPoint& point) {
  const auto goes_on_from = [](double time, double from) {
    return time >= from && time <= from + max_time_step;
  };
  if (!timed_ || goes_on_from(point.time, last_time_)) {
    // On the timeline taken: whatever was held was a glitch.
    held_.clear();
    timed_ = true;
    last_time_ = point.time;
    take(point);
    return;
  }
  if (!held_.empty() && !goes_on_from(point.time, held_.back().time)) {
    if (point.time < held_.back().time) return;  // neither timeline: left out
    settle_held();                               // a second step ahead: the first one was a pause
    add_point(point);
    return;
  }
  if (held_.empty()) held_backwards_ = point.time < last_time_;
  held_.push_back(point);
  if (held_.back().time - held_.front().time >= held_time_taken ||
      held_.size() >= held_points_taken) {
    settle_held();
  }
}

// The held timeline is taken: a pause ahead goes on as before, a clock set
// back begins a new segment.
void TrackMetrics::settle_held() {
  if (held_.empty()) return;
  std::vector<TrackPoint> points;
  points.swap(held_);
  if (held_backwards_) {
    jumped_.reset();
    in_segment_ = false;
    segment_distance_ = 0.0;
    fastest_.restart();
  }
  last_time_ = points.back().time;
  for (const TrackPoint& point : points) take(point);
}

double TrackMetrics::step_between(const TrackPoint& from, const TrackPoint& point) const {
  if (point.has_distance && from.has_distance &&
      (point.distance_m >= from.distance_m || !point.has_position || !from.has_position)) {
    return std::max(0.0, point.distance_m - from.distance_m);
  }
  if (point.has_position && from.has_position) {
    return great_circle_m(from.latitude, from.longitude, point.latitude, point.longitude);
  }
  return 0.0;
}

// Reached from `from` no faster than a bicycle goes (a step of no time
// counts as one of a second).
bool TrackMetrics::plausible_after(const TrackPoint& from, const TrackPoint& point) const {
  return step_between(from, point) <= fastest_ride_speed * std::max(1.0, point.time - from.time);
}

void TrackMetrics::take(const TrackPoint& point) {
  if (!in_segment_) {
    jumped_.reset();
    measure(point);
    return;
  }
  if (plausible_after(previous_, point)) {
    jumped_.reset();  // the jumped point was off the track
    measure(point);
    return;
  }
  if (jumped_ && plausible_after(*jumped_, point)) {
    // The track goes on from the jumped point: the jump is not counted.
    const TrackPoint from = *jumped_;
    jumped_.reset();
    in_segment_ = false;
    segment_distance_ = 0.0;
    fastest_.restart();
    measure(from);
    measure(point);
    return;
  }
  jumped_ = point;
}

void TrackMetrics::measure(const TrackPoint& point) {
  if (points_ == 0) start_time_ = point.time;
  ++points_;
  if (point.has_position) ++with_position_;
  if (point.has_elevation) {
    if (!has_elevation_) {
      has_elevation_ = true;
      reference_elevation_ = point.elevation_m;
    } else if (point.elevation_m >= reference_elevation_ + climb_hysteresis_m) {
      ascent_m_ += point.elevation_m - reference_elevation_;
      reference_elevation_ = point.elevation_m;
    } else if (point.elevation_m <= reference_elevation_ - climb_hysteresis_m) {
      reference_elevation_ = point.elevation_m;
    }
  }
  end_time_ = std::max(end_time_, point.time);
  if (point.has_distance) {
    if (!has_device_distance_) first_device_distance_ = point.distance_m;
    has_device_distance_ = true;
    last_device_distance_ = point.distance_m;
  }

  if (in_segment_ && point.has_distance && previous_.has_distance &&
      point.distance_m < previous_.distance_m) {
    device_distance_backwards_ = true;
  }
  if (in_segment_) {
    const double step = step_between(previous_, point);
    const double duration = point.time - previous_.time;
    if (duration > 0.0 && step >= moving_speed_threshold * duration) moving_s_ += duration;
    path_distance_ += step;
    segment_distance_ += step;
  }
  fastest_.add(segment_distance_, point.time);
  // A time running backwards counts as the previous one.
  const double time = in_segment_ ? std::max(point.time, previous_.time) : point.time;
  previous_ = point;
  previous_.time = time;
  in_segment_ = true;
}

TrackSummary TrackMetrics::summary() const {
  if (!held_.empty()) {
    TrackMetrics settled = *this;
    settled.settle_held();
    return settled.summary();
  }
  TrackSummary summary;
  summary.points = points_;
  summary.start_time = start_time_;
  summary.end_time = end_time_;
  summary.distance_m = has_device_distance_ && !device_distance_backwards_
                           ? std::max(0.0, last_device_distance_ - first_device_distance_)
                           : path_distance_;
  summary.moving_s = moving_s_;
  summary.has_fastest_stretch = fastest_.found();
  summary.fastest_stretch = fastest_.found() ? fastest_.best() : 0.0;
  summary.with_position = with_position_;
  if (has_elevation_) summary.climb_m = ascent_m_;
  return summary;
}

}  // namespace velotrak
