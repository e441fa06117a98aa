#include "tools/recordings/fastest_stretch.h"

#include <algorithm>

namespace velotrak {

void FastestStretch::restart() {
  window_.clear();
  have_last_ = false;
}

void FastestStretch::add(double distance_m, double time_s) {
  if (have_last_) time_s = std::max(time_s, last_.time);
  last_ = {distance_m, time_s};
  have_last_ = true;

  for (const Point& start : window_) {
    const double duration = time_s - start.time;
    if (duration < min_duration_) break;  // later starts are later still
    const double speed = (distance_m - start.distance) / duration;
    if (!found_ || speed > best_) best_ = speed;
    found_ = true;
  }

  // Of points sharing a time, the first is the better start: the same
  // duration and no less distance.
  if (window_.empty() || window_.back().time < time_s) window_.push_back(last_);

  // Drop the oldest start while a point k at least min_duration after it
  // lies at least min_duration before this point.
  while (window_.size() >= 2) {
    const double start_time = window_.front().time;
    auto k = std::find_if(window_.begin() + 1, window_.end(),
                          [&](const Point& p) { return p.time - start_time >= min_duration_; });
    if (k == window_.end() || time_s - k->time < min_duration_) break;
    window_.pop_front();
  }
}

}  // namespace velotrak
