#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/recordings/fit_reader.h"
#include "tools/recordings/recorded_ride.h"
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
// out, in memory bounded by the number of sessions kept.
//
// An activity file gives its ride from its sessions: the sessions of
// bicycle rides (or of every sport, when asked for) summed into one ride,
// their distance (total_distance) and time where every one of them has it,
// else the records'; dated by the first one's start. A session's time is
// its total_timer_time, else (the only session) the activity's, else its
// moving time, else its elapsed time. A session of the generic sport names
// no sport only in a file where no other session names one (it is taken
// then); sub_sport open_water and lap_swimming are swims whatever the
// sport. The maximum speed is the fastest 10 s stretch of the records (of
// their running distance where they have one, else of their positions),
// never above the sessions' max_speed. The sessions left out are said in
// the ride's note ("its swim, run and transitions left out"), or, when no
// session is taken, as the reason of the skip. An activity without
// sessions gives a ride from its timed records, as a GPX track would. A
// course is a route ("a route, not a ride"); a file of any other type is
// left out: "not an activity (settings)". In a chain of files each file
// counts by its own type.
//
// The climb is the sessions' total_ascent where every one taken has it,
// else the records' elevations; the ride is indoors with sub_sport
// indoor_cycling, or with records without any position unless the sub_sport
// names the road or a trail (road, mountain, gravel and the like); of a game
// with sub_sport
// virtual_activity, of an e-bike with sport e_biking (or its sub-sports).
//
// A file whose times are the device's own seconds is dated by its
// timestamp_correlation message, else by the file_id's time_created.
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
  void activity(const FitActivity& activity) override;
  void timestamp_correlation(const FitTimestampCorrelation& correlation) override;

  // The spans to read the records within again, when sessions were left
  // out and others taken; nothing when the records as read are the ride's.
  std::optional<std::vector<TimeSpan>> records_within() const;
  // What the file gives, once the reader has finished it (or stopped).
  RecordingOutcome outcome() const;

  // Whether the ride's summary was read whole: a session and the activity.
  bool summed_up() const { return sessions_.size() > 0 && activity_seen_; }
  // The time of the last timed record read, Unix seconds.
  std::optional<double> last_record_time() const;

  // The most sessions kept apart; those beyond share the last one.
  static constexpr std::size_t max_sessions = 256;

 private:
  struct SessionTotals {
    Sport sport;
    std::optional<double> distance, timer, moving, elapsed, max_speed, ascent;
    std::optional<unsigned> sub_sport;
    std::optional<FitTime> start;
    std::optional<TimeSpan> span;
    std::size_t count = 1;
  };
  struct Taken {
    std::size_t sessions = 0;
    bool any_left = false;
    DeviceFigures device;
    std::optional<FitTime> start;
    bool indoor = false, virtual_ride = false, ebike = false;
    bool outdoors = false;  // a sub_sport of the road or the trail
  };
  void mark_ride(RecordedRide& ride, const Taken& sums) const;
  Taken taken_with(bool all_sports) const;
  bool counts_messages() const;
  static std::optional<double> figure(std::optional<double> value);
  bool file_names_sport() const;
  bool taken(const SessionTotals& session) const;
  std::optional<double> time_of(const SessionTotals& session) const;
  std::optional<double> dated(const FitTime& time) const;
  std::vector<std::pair<std::string, std::size_t>> left_out_sports() const;

  bool all_sports_;
  std::vector<TimeSpan> within_;
  std::size_t span_now_ = 0;  // the span of `within_` the last record fell in

  // The file of the chain under way, and what the chain held.
  std::optional<FitFileType> type_;
  bool seen_ride_file_ = false;            // an activity file (or one of no type)
  std::optional<std::string> other_type_;  // the first other type's name
  bool seen_course_ = false;

  std::vector<SessionTotals> sessions_;
  bool activity_seen_ = false;
  std::optional<double> activity_timer_;
  std::optional<FitTimestampCorrelation> correlation_;
  std::optional<FitTime> time_created_;

  // Records.
  TrackMetrics metrics_;
  std::size_t records_ = 0, timed_records_ = 0, positioned_records_ = 0;
  std::optional<FitTime> first_record_time_, last_record_time_;
};

}  // namespace velotrak
