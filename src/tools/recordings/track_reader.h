#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/recordings/comment_text.h"
#include "tools/recordings/date_time_text.h"
#include "tools/recordings/local_zone.h"
#include "tools/recordings/recorded_ride.h"
#include "tools/recordings/recording_outcome.h"
#include "tools/recordings/sport.h"
#include "tools/recordings/track_metrics.h"

struct XML_ParserStruct;

namespace velotrak {

enum class TrackFileFormat { unknown, gpx, tcx };

// Reads a GPX (1.0, 1.1 or without a namespace) or TCX document fed in
// chunks, with expat, into the rides it holds. Points are taken as they
// stream past and never kept, names are cut to a comment's length as they
// are read, and the parser's own memory and the depth of elements are
// limited, so memory stays bounded whatever the document.
//
// The root element decides the format: gpx in the GPX 1.0 or 1.1 namespace
// or in none, or TrainingCenterDatabase; anything else is an unknown format.
// Only elements of the root's namespace count, so extensions of other
// namespaces are passed over.
//
// GPX: one ride of all the tracks and segments (trk/trkseg/trkpt with lat,
// lon and a time), no distance or time counted across the gap between two
// segments or tracks; a track whose first timed point falls on another local
// day than the ride's begins a ride of its own. A point without a readable
// time is left out. The comment is the first track name (of the ride) that
// gives one, else metadata/name (gpx/name in 1.0). A track whose type names
// another sport than cycling is left out, unless every sport is asked for.
//
// TCX: one ride per Activity (Courses are routes). The trackpoints of all
// its laps are one sequence, so only the moving-time rule decides what is a
// pause. Distance and time are the sums of the laps' DistanceMeters and
// TotalTimeSeconds when every lap has them, else the points'; the laps'
// MaximumSpeed serves when the points give no fastest stretch. Lap figures
// beyond longest_ride_time are not taken; where the points then give no ride,
// the recording is refused with the lap's figure. The comment is Notes,
// else Id. An activity of another Sport than Biking is left out, unless
// every sport is asked for. A multisport session is one ride, which also
// carries the figures of the other choice of sports.
//
// Errors: expat's for malformed XML, at its line; a bad coordinate or
// distance at the line of its element; too deep a nesting; the parser's
// memory limit ("out of memory"). A document without a ride is refused with
// no_recorded_ride (no track point at all) or no_times (no timed one).
class TrackReader {
 public:
  TrackReader(const LocalZone& zone, bool all_sports);
  ~TrackReader();
  TrackReader(const TrackReader&) = delete;
  TrackReader& operator=(const TrackReader&) = delete;

  // The next chunk of the document. False once an error is known.
  bool feed(std::string_view chunk);
  // The end of the document. False on an error, the cut short one included.
  bool finish();

  bool failed() const { return failed_; }
  TrackFileFormat format() const { return format_; }
  const ReadError& error() const { return error_; }
  // What the document gave, after finish: its rides and the reasons for
  // what was left out, or the error.
  RecordingOutcome take_outcome();

  // The deepest nesting of elements read.
  static constexpr std::size_t max_depth = 100;
  // The longest value text (a time, a number, a type) read; a longer one
  // is no readable value.
  static constexpr std::size_t max_value_size = 256;
  // The most memory the XML parser may hold at once.
  static constexpr std::size_t parser_memory_limit = std::size_t{8} << 20;

  // The element roles that matter, named by their place in the document.
  enum class Role : unsigned char;

 private:
  static void on_start(void* reader, const char* name, const char** attributes);
  static void on_end(void* reader, const char* name);
  static void on_text(void* reader, const char* data, int length);

  void start_element(const char* name, const char** attributes);
  void end_element();
  void text(const char* data, int length);
  void fail(std::size_t line, std::string reason);
  bool check_parse(int status);
  std::size_t line() const;
  void start_root(std::string_view name);
  void start_role(Role role, const char** attributes);
  void end_role(Role role);
  void end_value(Role role);
  void end_lap_figure(Role role);
  void start_gpx_point(const char** attributes);
  void add_gpx_point();
  void start_activity(const char** attributes);
  void start_lap(const char** attributes);
  void end_lap();
  void end_activity();
  DeviceFigures lap_figures(const TrackSummary& points) const;
  std::optional<RecordedRide> activity_ride(bool taken);
  void set_other_choice(RecordedRide& ride) const;
  void end_multisport();
  void end_ride();

  struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const;
  };
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser_;
  const LocalZone& zone_;
  bool all_sports_;

  TrackFileFormat format_ = TrackFileFormat::unknown;
  std::string namespace_prefix_;   // the root's namespace and separator
  std::vector<Role> roles_;        // the open elements that matter
  std::size_t depth_ = 0;          // all open elements
  std::size_t ignored_depth_ = 0;  // open elements inside one that does not
  std::size_t root_line_ = 0;
  std::size_t value_line_ = 0;

  // The text of the open element: a value, or a name cut to a comment.
  std::string value_;
  bool value_too_long_ = false;
  bool collecting_value_ = false;
  CommentBuilder name_;
  bool collecting_name_ = false;

  DateTimeReader times_;
  TrackPoint point_;
  bool point_has_time_ = false;
  bool have_latitude_ = false, have_longitude_ = false;
  std::size_t track_points_ = 0;  // every trkpt or Trackpoint of a track
  std::size_t timed_points_ = 0;  // those with a readable time

  // The ride being gathered: GPX tracks of one day, or one TCX activity.
  struct Ride {
    bool active = false;
    CalendarDate date;
    TrackMetrics metrics;
    std::string comment;
    bool virtual_ride = false, ebike = false;
  };
  Ride ride_;

  // GPX: the document's name and the open track.
  std::string document_name_;
  std::string track_name_;
  Sport track_sport_;
  bool track_has_points_ = false;

  // TCX: the open activity and its laps.
  Sport activity_sport_;
  std::optional<double> activity_first_time_;
  std::optional<double> first_lap_start_;
  std::string activity_notes_, activity_id_;
  std::size_t laps_ = 0, laps_with_time_ = 0, laps_with_distance_ = 0;
  double lap_time_sum_ = 0.0, lap_distance_sum_ = 0.0;
  std::optional<double> lap_max_speed_;
  bool lap_has_time_ = false, lap_has_distance_ = false;
  std::optional<std::string> bad_lap_figure_;  // "DistanceMeters -20000"
  // A multisport session: the legs' figures, for the ride the same
  // recording gives with the other choice of sports.
  struct Leg {
    std::optional<RecordedRide::Figures> figures;  // none when unreadable
    bool cycling = false;                          // taken without every sport
  };
  bool in_multisport_ = false;
  std::vector<Leg> legs_;
  std::size_t multisport_first_ride_ = 0;
  std::size_t activity_timed_ = 0, activity_positioned_ = 0;  // points of the open activity
  bool saw_route_ = false;

  RecordingOutcome outcome_;
  ReadError error_;
  bool failed_ = false;
};

}  // namespace velotrak
