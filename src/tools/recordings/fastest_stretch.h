#pragma once

#include <cstddef>
#include <vector>

namespace velotrak {

// The highest speed over any stretch of consecutive points that lasts at
// least `min_duration` seconds (the distance along the points over the
// time between the stretch's first and last point), found exactly while the
// points stream in, in memory bounded by the points of the last
// 2 * min_duration seconds plus the longest gap between two points.
//
// Why a short window is enough: a stretch that lasts at least
// 2 * min_duration + its longest gap has a point k at least min_duration
// from either end, and its speed is a weighted mean of the speeds of its two
// halves at k, so one half is at least as fast. The maximum is therefore
// reached by a stretch that cannot be split so. A start point i is dropped
// once a later point k, at least min_duration after i, lies at least
// min_duration before the newest point: every stretch from i to the newest
// point or beyond can then be split at k.
class FastestStretch {
 public:
  explicit FastestStretch(double min_duration = 10.0) : min_duration_(min_duration) {}

  // The next point: its distance along the points from some fixed start
  // (never decreasing) and its time in seconds. A time before the previous
  // one counts as the previous one.
  void add(double distance_m, double time_s);
  // A new run of points (a new segment): no stretch spans the break.
  void restart();

  // The highest speed in m/s; false when no stretch lasts min_duration.
  bool found() const { return found_; }
  double best() const { return best_; }
  std::size_t window_size() const { return tail_ - head_; }

 private:
  struct Point {
    double distance;
    double time;
  };
  Point& at(std::size_t index) { return ring_[index & (ring_.size() - 1)]; }
  void push(const Point& point);

  double min_duration_;
  // The possible starts, oldest first, times rising: the points numbered
  // head_ to tail_ - 1 (counted since the last restart), in a ring whose
  // size is a power of two.
  std::vector<Point> ring_ = std::vector<Point>(32);
  std::size_t head_ = 0, tail_ = 0;
  // The first start at least min_duration after the oldest (or tail_):
  // it only ever moves on, as the oldest does.
  std::size_t split_ = 0;
  Point last_{};
  bool have_last_ = false;
  bool found_ = false;
  double best_ = 0.0;
};

}  // namespace velotrak
