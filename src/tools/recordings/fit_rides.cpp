/*
 * Gathers the messages of a FIT file, or of a chain of them, into at most one ride. The type from
 * file_id decides whether the sessions and records after it count. Sessions add to the device's
 * own totals and leave their time spans behind, while records feed metrics_ point by point. Once
 * the input has ended, outcome() joins the two, and records_within() gives the spans to which the
 * records should be narrowed when sessions of other sports were left out.
 */
#include "tools/recordings/fit_rides.h"

#include <algorithm>

#include "tools/recordings/recorded_ride.h"

namespace velotrak {

FitRides::FitRides(bool all_sports, std::vector<TimeSpan> within)
    : all_sports_(all_sports), within_(std::move(within)) {}

void FitRides::file_id(const FitFileId& id) {
  type_ = id.type;
  if (!type_ || *type_ == FitFileType::activity || *type_ == FitFileType::course) {
    seen_ride_file_ = true;
  } else if (!other_type_) {
    // Only the first such type is kept, for the message in outcome().
    other_type_ = fit_file_type_name(*type_);
  }
}

// Messages count in files of a ride, and in a file without a file_id.
bool FitRides::counts_messages() const {
  return !type_ || *type_ == FitFileType::activity || *type_ == FitFileType::course;
}

void FitRides::session(const FitSession& session) {
  if (!counts_messages()) return;
  ++sessions_;
  // A session without a sport is looked up as 0, generic.
  const Sport sport = fit_sport(session.sport ? static_cast<int>(*session.sport) : 0);
  if (sport.named && !sport.cycling && !all_sports_) {
    SkipReason reason{sport.name, true};
    if (std::find(left_out_.begin(), left_out_.end(), reason) == left_out_.end()) {
      left_out_.push_back(std::move(reason));
    }
    return;
  }
  ++taken_;
  if (session.total_distance) {
    ++taken_with_distance_;
    distance_sum_ += *session.total_distance;
  }
  if (session.total_timer_time) {
    ++taken_with_time_;
    time_sum_ += *session.total_timer_time;
  }
  if (session.max_speed && (!max_speed_ || *session.max_speed > *max_speed_)) {
    max_speed_ = session.max_speed;
  }
  // Its start: start_time, else its end less the time it lasted.
  std::optional<FitTime> start = session.start_time;
  if (!start && session.timestamp) {
    // The cast drops the fraction: an end at 1000 after 90.7 s gives a start of 910.
    const double lasted = session.total_elapsed_time.value_or(session.total_timer_time.value_or(0));
    start = FitTime{session.timestamp->unix_seconds - static_cast<std::int64_t>(lasted),
                    session.timestamp->device_seconds};
  }
  if (start && (!first_start_ || start->unix_seconds < first_start_->unix_seconds)) {
    first_start_ = start;
  }
  if (start) {
    double end = static_cast<double>(start->unix_seconds) +
                 session.total_elapsed_time.value_or(session.total_timer_time.value_or(0));
    if (session.timestamp)
      end = std::max(end, static_cast<double>(session.timestamp->unix_seconds));
    add_span({static_cast<double>(start->unix_seconds), end});
  }
}

// Keeps at most max_spans spans. Once full, the last one is widened to cover the new one, gap
// included: 100-200 and then 500-600 become 100-600.
void FitRides::add_span(const TimeSpan& span) {
  if (spans_.size() < max_spans) {
    spans_.push_back(span);
    return;
  }
  TimeSpan& last = spans_.back();
  last.start = std::min(last.start, span.start);
  last.end = std::max(last.end, span.end);
}

void FitRides::record(const FitRecord& record) {
  if (!counts_messages()) return;
  // Counted before the time is checked, so that outcome() can tell a file without records from one
  // whose records have no times.
  ++records_;
  if (!record.timestamp) return;
  const TrackPoint point = record.track_point();
  if (!within_.empty()) {
    // Only inside the spans; no stretch runs from one span into another.
    std::size_t span = 0;
    // Both ends are inclusive, and the first span that holds the time wins.
    while (span < within_.size() &&
           !(point.time >= within_[span].start && point.time <= within_[span].end)) {
      ++span;
    }
    if (span == within_.size()) return;
    if (span != span_now_) metrics_.start_segment();
    span_now_ = span;
  }
  if (!first_record_time_) first_record_time_ = record.timestamp;
  // A sample of neither position nor distance (a trainer's) would break
  // the stretch between its neighbours; only its time counts.
  if (point.has_position || point.has_distance) metrics_.add_point(point);
}

// Absent when there is nothing to narrow: spans were already given, no session was left out, none
// was taken, or no taken session had a start.
std::optional<std::vector<TimeSpan>> FitRides::records_within() const {
  if (!within_.empty() || left_out_.empty() || taken_ == 0 || spans_.empty()) return std::nullopt;
  std::vector<TimeSpan> spans = spans_;
  std::sort(spans.begin(), spans.end(),
            [](const TimeSpan& a, const TimeSpan& b) { return a.start < b.start; });
  return spans;
}

RecordingOutcome FitRides::outcome() const {
  RecordingOutcome outcome;
  if (!seen_ride_file_) {
    outcome.skipped.push_back({"not an activity (" + other_type_.value_or("no type") + ")", false});
    return outcome;
  }
  outcome.skipped = left_out_;
  if (sessions_ > 0 && taken_ == 0) return outcome;  // every session of another sport

  const TrackSummary points = metrics_.summary();
  std::optional<FitTime> start = first_start_;
  // Sessions give the earliest start, records merely the first time in file order.
  if (!start) start = first_record_time_;
  if (!start) {
    return refused(0, records_ == 0 ? no_recorded_ride : no_times);
  }
  if (start->device_seconds) {
    return refused(0, "no date in the recording (the device had no clock)");
  }
  DeviceFigures device;
  if (taken_ > 0) {
    // A sum stands only if every taken session had the value: with 30000 m from one of two
    // sessions, the distance stays absent.
    if (taken_with_distance_ == taken_) device.distance_m = distance_sum_;
    if (taken_with_time_ == taken_) device.time_s = time_sum_;
    device.max_speed = max_speed_;
  }
  RecordedRide ride = recorded_ride(points, device);
  ride.start_time = static_cast<double>(start->unix_seconds);
  outcome.rides.push_back(std::move(ride));
  return outcome;
}

}  // namespace velotrak
