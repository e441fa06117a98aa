#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/recordings/date_time_text.h"
#include "tools/recordings/track_metrics.h"

struct XML_ParserStruct;

namespace velotrak {

enum class TrackFileFormat { unknown, gpx, tcx };

// One track of a GPX file or one activity of a TCX file.
struct TrackResult {
  std::size_t line = 0;  // of its trk or Activity element
  // Its names, the better first: GPX trk/name, then metadata/name (gpx/name
  // in GPX 1.0); TCX Notes, then Id. As read: UTF-8, white space kept.
  std::string name, second_name;
  TrackSummary summary;
};

// What went wrong, and where: line 0 when no line applies.
struct ReadError {
  std::size_t line = 0;
  std::string reason;
};

// Reads a GPX (1.0 or 1.1) or TCX document fed in chunks, with expat, into
// the figures of each of its tracks. Points are taken as they stream past
// and never kept, so memory stays flat however many there are.
//
// The root element decides the format: gpx in the GPX 1.0 or 1.1 namespace,
// or TrainingCenterDatabase; anything else is an unknown format. Only
// elements of the root's namespace count, so extensions of other
// namespaces are passed over. GPX: trk/trkseg/trkpt with lat and lon and a
// time; a trkpt without time is ignored. TCX: Activities/Activity/Lap/
// Track/Trackpoint with a Time and a Position or DistanceMeters; others are
// ignored, and so are Courses. Each trkseg or TCX Track is a segment.
//
// Errors: expat's for malformed XML, at its line; a bad time, coordinate or
// distance at the line of its element; a track without timed points at the
// line of its trk or Activity; a document without any track at the line of
// its root element.
class TrackReader {
 public:
  TrackReader();
  ~TrackReader();
  TrackReader(const TrackReader&) = delete;
  TrackReader& operator=(const TrackReader&) = delete;

  // The next chunk of the document. False once an error is known.
  bool feed(std::string_view chunk);
  // The end of the document. False on an error, the cut short one included.
  bool finish();

  bool failed() const { return failed_; }
  TrackFileFormat format() const { return format_; }
  const std::vector<TrackResult>& tracks() const { return tracks_; }
  const ReadError& error() const { return error_; }

  // The longest text kept of one element; longer texts are cut.
  static constexpr std::size_t max_text_size = std::size_t{64} << 10;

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
  void start_point(const char** attributes);
  void end_text_element(Role role);

  struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const;
  };
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser_;

  TrackFileFormat format_ = TrackFileFormat::unknown;
  std::string namespace_prefix_;   // the root's namespace and separator
  std::vector<Role> roles_;        // the open elements that matter
  std::size_t ignored_depth_ = 0;  // open elements inside one that does not
  std::size_t root_line_ = 0;
  std::size_t text_line_ = 0;
  std::string text_;
  bool collecting_ = false;

  std::string document_name_;
  TrackMetrics metrics_;
  TrackResult track_;
  TrackPoint point_;
  bool point_has_time_ = false;
  bool have_latitude_ = false, have_longitude_ = false;
  DateTimeReader times_;

  std::vector<TrackResult> tracks_;
  ReadError error_;
  bool failed_ = false;
};

}  // namespace velotrak
