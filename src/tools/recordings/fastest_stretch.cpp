#include "tools/recordings/fastest_stretch.h"

#include <algorithm>

namespace velotrak {

void FastestStretch::restart() {
  head_ = tail_ = split_ = 0;
  have_last_ = false;
}

void FastestStretch::push(const Point& point) {
  if (tail_ - head_ == ring_.size()) {
    // Full: twice the size, the window moved to its start in order.
    std::vector<Point> larger(ring_.size() * 2);
    for (std::size_t i = head_; i < tail_; ++i) larger[i - head_] = at(i);
    ring_ = std::move(larger);
    tail_ -= head_;
    split_ -= head_;
    head_ = 0;
  }
  at(tail_++) = point;
}

void FastestStretch::add(double distance_m, double time_s) {
  if (have_last_) time_s = std::max(time_s, last_.time);
  last_ = {distance_m, time_s};
  have_last_ = true;

  for (std::size_t i = head_; i < tail_; ++i) {
    const Point& start = at(i);
    const double duration = time_s - start.time;
    if (duration < min_duration_) break;  // later starts are later still
    const double speed = (distance_m - start.distance) / duration;
    if (!found_ || speed > best_) best_ = speed;
    found_ = true;
  }

  // Of points sharing a time, the first is the better start: the same
  // duration and no less distance.
  if (tail_ == head_ || at(tail_ - 1).time < time_s) push(last_);

  // Drop the oldest start while a point k at least min_duration after it
  // lies at least min_duration before this point.
  while (tail_ - head_ >= 2) {
    const double start_time = at(head_).time;
    split_ = std::max(split_, head_ + 1);
    while (split_ < tail_ && at(split_).time - start_time < min_duration_) ++split_;
    if (split_ == tail_ || time_s - at(split_).time < min_duration_) break;
    ++head_;
  }
}

}  // namespace velotrak
