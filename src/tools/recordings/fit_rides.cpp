/*
 * Gathers FIT messages into one ride. The message handlers keep per-session totals, feed records
 * to the track metrics and remember what is needed for dating, while file_id decides for each file
 * of a chain whether its messages count. Nothing is summed until outcome() is asked, because which
 * sessions are taken depends on all of them together. When some sessions are left out, the caller
 * asks records_within() for the taken spans and feeds the file to a second object built with those
 * spans, so that the records match the sessions.
 */
#include "tools/recordings/fit_rides.h"

#include <algorithm>
#include <cmath>

#include "tools/recordings/recorded_ride.h"

namespace velotrak {

namespace {

// A session's sport as the import decides on it: the swims of sub_sport
// whatever the sport says.
Sport session_sport(const FitSession& session) {
  if (session.sub_sport) {
    const auto sub = static_cast<unsigned>(*session.sub_sport);
    if (sub == 17) return {true, false, "lap swimming"};
    if (sub == 18) return {true, false, "open water swimming"};
  }
  // A missing sport is looked up as 0, the generic sport of FIT.
  return fit_sport(session.sport ? static_cast<int>(*session.sport) : 0);
}

// An absent value leaves the sum as it was, and an absent sum starts at zero, so the sum stays
// absent only while no value has come.
void add_to(std::optional<double>& sum, const std::optional<double>& value) {
  if (value) sum = sum.value_or(0.0) + *value;
}

}  // namespace

FitRides::FitRides(bool all_sports, std::vector<TimeSpan> within)
    : all_sports_(all_sports), within_(std::move(within)) {}

// Each file of a chain replaces type_, which switches counting on or off for the messages after
// it. The seen flags and other_type_ last for the whole chain, so one activity file is enough for
// outcome() to look for a ride.
void FitRides::file_id(const FitFileId& id) {
  type_ = id.type;
  if (!type_ || *type_ == FitFileType::activity) {
    seen_ride_file_ = true;
    // Only a creation time on the real calendar is kept, and the first one wins: dated() falls
    // back on it when the device's own seconds cannot be converted.
    if (id.time_created && !id.time_created->device_seconds && !time_created_) {
      time_created_ = id.time_created;
    }
  } else if (*type_ == FitFileType::course) {
    seen_course_ = true;
  } else if (!other_type_) {
    other_type_ = fit_file_type_name(*type_);
  }
}

// A device's figure as a ride can have it: a field of a signed or unknown
// base type can hold a negative value, which no distance, time or speed is.
std::optional<double> FitRides::figure(std::optional<double> value) {
  // NaN and infinity are dropped too, since one of them would spoil every sum and comparison it
  // entered. An absent figure lets the fallbacks in time_of() and taken_with() work.
  if (value && (!std::isfinite(*value) || *value < 0.0)) return std::nullopt;
  return value;
}

// Messages count in activity files, and in a file without a file_id.
bool FitRides::counts_messages() const { return !type_ || *type_ == FitFileType::activity; }

void FitRides::session(const FitSession& session) {
  if (!counts_messages()) return;
  SessionTotals totals;
  totals.sport = session_sport(session);
  totals.distance = figure(session.total_distance);
  totals.timer = figure(session.total_timer_time);
  totals.moving = figure(session.total_moving_time);
  totals.elapsed = figure(session.total_elapsed_time);
  totals.max_speed = figure(session.max_speed);
  totals.ascent = figure(session.total_ascent);
  if (session.sub_sport) totals.sub_sport = static_cast<unsigned>(*session.sub_sport);
  // Its start: start_time, else its end less the time it lasted.
  totals.start = session.start_time;
  // Elapsed time is preferred because it includes pauses, which the timer leaves out, and the span
  // has to cover the whole session.
  const double lasted = totals.elapsed.value_or(totals.timer.value_or(0));
  if (!totals.start && session.timestamp) {
    // With no start_time, an end of 10000 and 3600 s elapsed give a start of 6400. The
    // device_seconds mark is carried over so that dated() still knows which clock the seconds
    // belong to.
    totals.start = FitTime{session.timestamp->unix_seconds - static_cast<std::int64_t>(lasted),
                           session.timestamp->device_seconds};
  }
  if (totals.start) {
    double end = static_cast<double>(totals.start->unix_seconds) + lasted;
    if (session.timestamp) {
      // The later of the two ends is used: a start of 6000 with 3600 s ends at 9600, but a
      // timestamp of 10000 stretches the span to 10000.
      end = std::max(end, static_cast<double>(session.timestamp->unix_seconds));
    }
    totals.span = TimeSpan{static_cast<double>(totals.start->unix_seconds), end};
  }
  if (sessions_.size() < max_sessions) {
    sessions_.push_back(std::move(totals));
    return;
  }
  // From the 257th session on, totals are folded into the last entry to bound memory. Of 300
  // sessions, 255 stay apart and the last entry has a count of 45, which left_out_sports()
  // reports.
  SessionTotals& last = sessions_.back();
  add_to(last.distance, totals.distance);
  add_to(last.timer, totals.timer);
  add_to(last.moving, totals.moving);
  add_to(last.elapsed, totals.elapsed);
  add_to(last.ascent, totals.ascent);
  if (totals.span && last.span) last.span->end = std::max(last.span->end, totals.span->end);
  ++last.count;
}

void FitRides::activity(const FitActivity& activity) {
  if (!counts_messages()) return;
  activity_seen_ = true;
  // A later activity message without a usable timer does not erase an earlier one.
  if (const auto timer = figure(activity.total_timer_time)) activity_timer_ = timer;
}

void FitRides::timestamp_correlation(const FitTimestampCorrelation& correlation) {
  // The first usable correlation is kept. It needs both a real time and the device's count at that
  // moment, which dated() relies on when it dereferences them unchecked.
  if (!correlation_ && correlation.timestamp && !correlation.timestamp->device_seconds &&
      correlation.system_timestamp) {
    correlation_ = correlation;
  }
}

void FitRides::record(const FitRecord& record) {
  if (!counts_messages()) return;
  ++records_;
  if (!record.timestamp) return;
  const TrackPoint point = record.track_point();
  if (!within_.empty()) {
    // Only inside the spans; no stretch runs from one span into another.
    std::size_t span = 0;
    // Both ends of a span are inclusive, and a record that lies in two spans counts for the first.
    while (span < within_.size() &&
           !(point.time >= within_[span].start && point.time <= within_[span].end)) {
      ++span;
    }
    if (span == within_.size()) return;
    // Without a new segment, the gap between two taken sessions would be measured as ridden
    // distance.
    if (span != span_now_) metrics_.start_segment();
    span_now_ = span;
  }
  if (!first_record_time_) first_record_time_ = record.timestamp;
  ++timed_records_;
  // Counted before the sample can be dropped below, since mark_ride() tells an indoor ride by
  // timed records of which none has a position.
  if (point.has_position) ++positioned_records_;
  last_record_time_ = record.timestamp;
  // A sample of neither position nor distance (a trainer's) would break
  // the stretch between its neighbours; only its time counts.
  if (point.has_position || point.has_distance) metrics_.add_point(point);
}

std::optional<double> FitRides::last_record_time() const {
  if (!last_record_time_) return std::nullopt;
  return dated(*last_record_time_);
}

bool FitRides::file_names_sport() const {
  return std::any_of(sessions_.begin(), sessions_.end(),
                     [](const SessionTotals& session) { return session.sport.named; });
}

bool FitRides::taken(const SessionTotals& session) const {
  if (all_sports_) return true;
  // A generic session beside a named one, such as a transition between a swim and a ride, is left
  // out; in a file naming no sport it is taken.
  if (!session.sport.named) return !file_names_sport();
  return session.sport.cycling;
}

std::optional<double> FitRides::time_of(const SessionTotals& session) const {
  if (session.timer) return session.timer;
  // With several sessions the activity's timer covers them all, so it can stand for a session only
  // when there is just one.
  if (sessions_.size() == 1 && activity_timer_) return activity_timer_;
  if (session.moving) return session.moving;
  return session.elapsed;
}

// Unix seconds of a FIT time; a device's own seconds through the file's
// correlation, nothing when it has none.
std::optional<double> FitRides::dated(const FitTime& time) const {
  if (!time.device_seconds) return static_cast<double>(time.unix_seconds);
  if (!correlation_) return std::nullopt;
  // If the correlation pairs Unix time 1700000000 with device count 1000, a raw time of 1600
  // becomes 1700000600.
  return static_cast<double>(correlation_->timestamp->unix_seconds) +
         (static_cast<double>(time.raw()) - static_cast<double>(*correlation_->system_timestamp));
}

std::optional<std::vector<TimeSpan>> FitRides::records_within() const {
  // An object already given spans never asks for another reading, which ends the process after the
  // second pass.
  if (!within_.empty()) return std::nullopt;
  std::vector<TimeSpan> spans;
  bool left_out = false;
  for (const SessionTotals& session : sessions_) {
    if (!taken(session)) {
      left_out = true;
    } else if (session.span) {
      spans.push_back(*session.span);
    }
  }
  // Nothing is returned when every session is taken, or when no taken one has a span to filter by.
  // For a swim over 0-1800 and a ride over 1900-5500, the result is the one span 1900-5500.
  if (!left_out || spans.empty()) return std::nullopt;
  std::sort(spans.begin(), spans.end(),
            [](const TimeSpan& a, const TimeSpan& b) { return a.start < b.start; });
  return spans;
}

// The sports of the sessions left out, each with its number of sessions,
// in the order met.
std::vector<std::pair<std::string, std::size_t>> FitRides::left_out_sports() const {
  std::vector<std::pair<std::string, std::size_t>> sports;
  for (const SessionTotals& session : sessions_) {
    if (taken(session)) continue;
    const std::string name = session.sport.named ? session.sport.name : "generic";
    auto it = std::find_if(sports.begin(), sports.end(),
                           [&](const auto& known) { return known.first == name; });
    if (it == sports.end()) {
      sports.emplace_back(name, session.count);
    } else {
      it->second += session.count;
    }
  }
  return sports;
}

// The sums of the sessions taken with the given choice of sports.
FitRides::Taken FitRides::taken_with(bool all_sports) const {
  Taken sums;
  bool all_distances = true, all_times = true, all_ascents = true;
  for (const SessionTotals& session : sessions_) {
    if (!(all_sports || taken(session))) {
      sums.any_left = true;
      continue;
    }
    // Missing figures are added as zero here, and the flags remember them. Sessions of 40000 m and
    // of unknown distance would sum to 40000 m, so the sum is reset after the loop and the
    // records' distance is used. With no session taken the sums simply stay unset.
    const std::optional<double> time = time_of(session);
    ++sums.sessions;
    all_distances = all_distances && session.distance;
    all_times = all_times && time;
    all_ascents = all_ascents && session.ascent;
    sums.device.climb_m = sums.device.climb_m.value_or(0.0) + session.ascent.value_or(0.0);
    const unsigned sub = session.sub_sport.value_or(0);
    sums.indoor = sums.indoor || sub == 6;               // indoor_cycling
    sums.virtual_ride = sums.virtual_ride || sub == 58;  // virtual_activity
    sums.ebike = sums.ebike || session.sport.ebike || sub == 28 || sub == 47;
    // road, mountain, downhill, cyclocross, track, bmx, gravel, e-mountain,
    // commuting, mixed surface
    for (const unsigned outdoor : {7u, 8u, 9u, 11u, 13u, 29u, 46u, 47u, 48u, 49u}) {
      sums.outdoors = sums.outdoors || sub == outdoor;
    }
    sums.device.distance_m = sums.device.distance_m.value_or(0.0) + session.distance.value_or(0.0);
    sums.device.time_s = sums.device.time_s.value_or(0.0) + time.value_or(0.0);
    const std::optional<double>& max = session.max_speed;
    if (max && (!sums.device.max_speed || *max > *sums.device.max_speed)) {
      sums.device.max_speed = max;
    }
    if (session.start && (!sums.start || session.start->unix_seconds < sums.start->unix_seconds)) {
      sums.start = session.start;
    }
  }
  if (!all_distances) sums.device.distance_m.reset();
  if (!all_times) sums.device.time_s.reset();
  if (!all_ascents) sums.device.climb_m.reset();
  return sums;
}

// The ride's tags from its sessions and records.
void FitRides::mark_ride(RecordedRide& ride, const Taken& sums) const {
  // A road or trail sub_sport keeps a ride whose records merely lack positions from being called
  // indoor.
  ride.indoor = sums.indoor || (timed_records_ > 0 && positioned_records_ == 0 && !sums.outdoors);
  ride.virtual_ride = sums.virtual_ride;
  ride.ebike = sums.ebike;
}

RecordingOutcome FitRides::outcome() const {
  RecordingOutcome outcome;
  outcome.format = RecordingFormat::fit;
  if (!seen_ride_file_) {
    outcome.skipped.push_back(
        seen_course_
            ? route_not_ride
            : SkipReason{"not an activity (" + other_type_.value_or("no type") + ")", false});
    return outcome;
  }
  const Taken sums = taken_with(all_sports_);
  // A file without any sessions passes on, to be made into a ride from its records.
  if (!sessions_.empty() && sums.sessions == 0) {
    for (const auto& sport : left_out_sports()) outcome.skipped.push_back({sport.first, true});
    return outcome;
  }
  std::optional<FitTime> start = sums.start ? sums.start : first_record_time_;
  if (!start) {
    if (records_ == 0) {
      outcome.skipped.push_back(empty_recording);
      return outcome;
    }
    // Records came but none had a time, which is told apart from an empty recording.
    return refused(0, no_times);
  }
  std::optional<double> start_time = dated(*start);
  if (!start_time && time_created_) start_time = static_cast<double>(time_created_->unix_seconds);
  if (!start_time) return refused(0, "no date in the recording (the device had no clock)");

  RecordedRide ride = recorded_ride(metrics_.summary(), sums.device);
  ride.start_time = *start_time;
  mark_ride(ride, sums);
  ride.left_out = left_out_note(left_out_sports());
  // The same recording with the other choice of sports.
  FitRides other_choice(!all_sports_);
  // A separate object is needed because taken() accepts everything while all_sports_ is set, so
  // this one could not work out the narrower choice. The sessions and the activity's timer are all
  // that taken_with() reads.
  other_choice.sessions_ = sessions_;
  other_choice.activity_timer_ = activity_timer_;
  const Taken other = other_choice.taken_with(!all_sports_);
  // The alternative is offered only when its distance and time are both complete and at least one
  // differs from the ride's.
  if (other.sessions > 0 && other.device.distance_m && other.device.time_s &&
      (*other.device.distance_m != ride.distance_m || *other.device.time_s != ride.time_s)) {
    ride.other_choice =
        RecordedRide::Figures{*other.device.distance_m, *other.device.time_s, std::nullopt};
  }
  outcome.rides.push_back(std::move(ride));
  return outcome;
}

}  // namespace velotrak
