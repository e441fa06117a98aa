#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/recordings/fit_reader.h"
#include "tools/recordings/recording_outcome.h"
#include "tools/recordings/sport.h"
#include "tools/recordings/track_metrics.h"

namespace velotrak {

// The times (Unix seconds) from the start to the end of one session.
struct TimeSpan {
  double start = 0.0, end = 0.0;
  friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};

// The ride of a FIT file, gathered from the messages that FitReader hands
// out, in constant memory.
//
// An activity file gives its ride from its sessions: the sessions of
// bicycle rides (or of every sport, when asked for; a session naming no
// sport is taken) summed into one ride, their distance (total_distance)
// and time (total_timer_time) where every one of them has it, else the
// records'; dated by the first one's start. The maximum speed is the
// fastest 10 s stretch of the records (of their running distance where
// they have one, else of their positions), else the sessions' max_speed.
// Other sports are left out, each named once. A course file, or an
// activity without sessions, gives a ride from its timed records, as a
// GPX track would. A file of any other type is left out: "not an activity
// (settings)". In a chain of files each file counts by its own type.
//
// The sessions come after the records they sum up, so the records of a
// file whose sessions were not all taken belong to the ride only within
// the taken sessions' times: records_within() tells those spans, and the
// file is then read again with them.
class FitRides final : public FitSink {
 public:
  // `within`: only records inside these spans count (none given: all).
  explicit FitRides(bool all_sports, std::vector<TimeSpan> within = {});

  void file_id(const FitFileId& id) override;
  void session(const FitSession& session) override;
  void record(const FitRecord& record) override;

  // The spans to read the records within again, when sessions were left
  // out and others taken; nothing when the records as read are the ride's.
  std::optional<std::vector<TimeSpan>> records_within() const;
  // What the file gives, once the reader has finished it.
  RecordingOutcome outcome() const;

  // The most spans kept; the sessions beyond share the last one.
  static constexpr std::size_t max_spans = 64;

 private:
  bool counts_messages() const;
  void add_span(const TimeSpan& span);

  bool all_sports_;
  std::vector<TimeSpan> within_;
  std::size_t span_now_ = 0;  // the span of `within_` the last record fell in

  // The file of the chain under way, and what the chain held.
  std::optional<FitFileType> type_;
  bool seen_ride_file_ = false;            // an activity or course file (or one of no type)
  std::optional<std::string> other_type_;  // the first other type's name

  // Sessions: those taken, summed; the reasons of those left out.
  std::size_t sessions_ = 0, taken_ = 0;
  std::size_t taken_with_distance_ = 0, taken_with_time_ = 0;
  double distance_sum_ = 0.0, time_sum_ = 0.0;
  std::optional<FitTime> first_start_;
  std::optional<double> max_speed_;
  std::vector<TimeSpan> spans_;
  std::vector<SkipReason> left_out_;

  // Records.
  TrackMetrics metrics_;
  std::size_t records_ = 0;
  std::optional<FitTime> first_record_time_;
};

}  // namespace velotrak
