#pragma once

#include <optional>
#include <string>

#include "tools/recordings/track_metrics.h"

namespace velotrak {

// One ride as a recording gives it, in SI units.
struct RecordedRide {
  double start_time = 0.0;  // seconds since 1970-01-01 UTC
  double distance_m = 0.0;
  double time_s = 0.0;     // the device's timer time, else the moving time
  double max_speed = 0.0;  // m/s
  // Code page 437, at most max_comment_size bytes; empty when the
  // recording names the ride nowhere (the file's name is taken then).
  std::string comment;
  // What of the recording was left out, for the report: "its swim, run and
  // transitions left out"; empty when nothing was.
  std::string left_out;
  // The distance and time the same recording gives with the other choice
  // of sports (--all-sports or not), where that differs: a ride stored so
  // is this one; its start where that differs too (a multisport session
  // over days whose first leg is no ride).
  struct Figures {
    double distance_m = 0.0, time_s = 0.0;
    std::optional<double> start_time;
  };
  std::optional<Figures> other_choice;
  // The points, two or more, all carry one time: a clock that stood still.
  bool points_share_one_time = false;
  // What the comment's tags say of it: the climbing (the device's own total
  // ascent, else the points' elevations), a ride indoors (a trainer, or
  // points without positions), of a game, of an e-bike.
  std::optional<double> climb_m;
  bool indoor = false, virtual_ride = false, ebike = false;
};

// The figures a device recorded for the whole ride, where the file has them
// (FIT sessions, TCX laps).
struct DeviceFigures {
  std::optional<double> distance_m;
  std::optional<double> time_s;
  std::optional<double> max_speed;  // m/s
  std::optional<double> climb_m;
};

// A ride's figures from its points and the device's own: the device's
// distance and time where it has them, else the points'. The maximum speed
// is the points' fastest stretch (of the device's running distance where
// the points carry one, else of their positions), never above the device's
// own maximum where it has one; else the device's maximum, else the
// average; never below the average, which a maximum cannot be. The climb is
// the device's where it has one, else the points'; points of which none has
// a position are a ride indoors.
RecordedRide recorded_ride(const TrackSummary& points, const DeviceFigures& device);

}  // namespace velotrak
