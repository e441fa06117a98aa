/*
 * Turns a GPX or TCX document, fed in chunks, into an outcome of recorded rides and reasons for
 * skipping. Expat calls back for elements and text; a table gives each known element a role from
 * its parent's role and its name, and the rest is ignored with its content. Values gather while an
 * element is open and take effect when it closes: points go to the ride's metrics, and an ended
 * activity, or a change of day between GPX tracks, yields a ride. Call feed for the chunks, then
 * finish, then take_outcome; the first failure sticks and makes the outcome a refusal.
 */
#include "tools/recordings/track_reader.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

namespace velotrak {

// The place of an open element in the document, not just its name: a DistanceMeters is
// lap_distance in a Lap but distance in a Trackpoint. roles_ holds one of these for each
// recognised open element.
enum class TrackReader::Role : unsigned char {
  root,
  // GPX
  metadata,
  document_name,
  trk,
  trk_name,
  trk_type,
  trkseg,
  trkpt,
  trkpt_time,
  trkpt_ele,
  route,  // a GPX rte or wpt, a TCX Courses: no ride
  // TCX
  activities,
  multisport,
  multisport_leg,
  activity,
  activity_id,
  activity_notes,
  lap,
  lap_time,
  lap_distance,
  lap_max_speed,
  track,
  trackpoint,
  trackpoint_time,
  position,
  latitude,
  longitude,
  distance,
  altitude,
};

namespace {

using Role = TrackReader::Role;

// Between the namespace and the local name of an element; no character of
// a namespace name can be this one.
constexpr char namespace_separator = '\x01';

// One permitted move down the tree: an element called `name` directly inside one of role `parent`
// gets the role `child`. Names are local ones, without the namespace.
struct Step {
  Role parent;
  std::string_view name;
  Role child;
};

// A new element needs a row here, and a row for each ancestor up to root, or it is ignored. A
// parent and name pair must occur once, since the search stops at the first match. The document's
// name has two rows because GPX 1.0 puts it in the root and 1.1 in metadata.
constexpr Step gpx_steps[] = {
    {Role::root, "metadata", Role::metadata},
    {Role::root, "name", Role::document_name},
    {Role::metadata, "name", Role::document_name},
    {Role::root, "trk", Role::trk},
    {Role::trk, "name", Role::trk_name},
    {Role::trk, "type", Role::trk_type},
    {Role::trk, "trkseg", Role::trkseg},
    {Role::trkseg, "trkpt", Role::trkpt},
    {Role::trkpt, "time", Role::trkpt_time},
    {Role::root, "rte", Role::route},
    {Role::root, "wpt", Role::route},
    {Role::trkpt, "ele", Role::trkpt_ele},
};

// An Activity gets the same role alone or as a leg of a multisport session, so both run through
// the same code; in_multisport_ tells them apart when the activity ends.
constexpr Step tcx_steps[] = {
    {Role::root, "Activities", Role::activities},
    {Role::activities, "Activity", Role::activity},
    {Role::activities, "MultiSportSession", Role::multisport},
    {Role::multisport, "FirstSport", Role::multisport_leg},
    {Role::multisport, "NextSport", Role::multisport_leg},
    {Role::multisport_leg, "Activity", Role::activity},
    {Role::root, "Courses", Role::route},
    {Role::activity, "Id", Role::activity_id},
    {Role::activity, "Notes", Role::activity_notes},
    {Role::activity, "Lap", Role::lap},
    {Role::lap, "TotalTimeSeconds", Role::lap_time},
    {Role::lap, "DistanceMeters", Role::lap_distance},
    {Role::lap, "MaximumSpeed", Role::lap_max_speed},
    {Role::lap, "Track", Role::track},
    {Role::track, "Trackpoint", Role::trackpoint},
    {Role::trackpoint, "Time", Role::trackpoint_time},
    {Role::trackpoint, "Position", Role::position},
    {Role::trackpoint, "DistanceMeters", Role::distance},
    {Role::trackpoint, "AltitudeMeters", Role::altitude},
    {Role::position, "LatitudeDegrees", Role::latitude},
    {Role::position, "LongitudeDegrees", Role::longitude},
};

// Roles whose text goes to name_. They must stay apart from those of collects_value, as start_role
// and end_role ask about values first and would not treat such a role as a name.
bool collects_name(Role role) {
  return role == Role::document_name || role == Role::trk_name || role == Role::activity_id ||
         role == Role::activity_notes;
}

// Roles whose text goes to value_, limited to max_value_size, and is read by end_value. A role
// added here needs its case there too, or its text is dropped.
bool collects_value(Role role) {
  switch (role) {
    case Role::trk_type:
    case Role::trkpt_time:
    case Role::trackpoint_time:
    case Role::latitude:
    case Role::longitude:
    case Role::distance:
    case Role::trkpt_ele:
    case Role::altitude:
    case Role::lap_time:
    case Role::lap_distance:
    case Role::lap_max_speed:
      return true;
    default:
      return false;
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An xsd:decimal or xsd:double text, white space around it allowed.
bool read_number(std::string_view text, double& value) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  // from_chars takes no leading plus though the XML types allow one, so " +12.5 " is read as 12.5.
  // The plus of "+-5" stays, which makes the reading fail.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number, so "12.5m" fails. from_chars also accepts "inf" and "nan",
  // which isfinite turns down; value may have been overwritten by then, so callers must go by the
  // result.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The XML parser's memory, counted so that no document can make it hold
// more than parser_memory_limit: an allocation beyond that fails, and expat
// reports that as running out of memory. Each block carries its size in a
// header in front of it. The count is per thread, as the parsers are.
thread_local std::size_t parser_bytes = 0;
// A header of this size keeps the pointer handed to expat aligned for any ordinary type, as malloc
// would. A header of just sizeof(std::size_t) could break that.
constexpr std::size_t block_header = alignof(std::max_align_t);

// The pointer must be a non-null one from counted_malloc; the size lies at the start of the header
// in front of it.
std::size_t& block_size(void* pointer) {
  return *reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - block_header);
}

void* counted_malloc(std::size_t size) {
  // Compared by subtraction so that a huge size cannot overflow a sum. parser_bytes stays within
  // the limit, so the difference does not wrap: with 100 bytes left, a request for 101 fails.
  // Headers are not counted.
  if (size > TrackReader::parser_memory_limit - parser_bytes) return nullptr;
  char* block = static_cast<char*>(::operator new(size + block_header, std::nothrow));
  if (block == nullptr) return nullptr;
  new (block) std::size_t(size);
  parser_bytes += size;
  return block + block_header;
}

void counted_free(void* pointer) {
  if (pointer == nullptr) return;
  // The size must be read before the block is deleted, as it is stored inside it.
  parser_bytes -= block_size(pointer);
  ::operator delete(static_cast<char*>(pointer) - block_header);
}

void* counted_realloc(void* pointer, std::size_t size) {
  if (pointer == nullptr) return counted_malloc(size);
  const std::size_t old_size = block_size(pointer);
  // The old and the new block are both counted while the bytes move, so growing from 40 KB to 80
  // KB needs another 80 KB below the limit. When that fails the old block is left as it was, which
  // expat relies on as with realloc.
  void* moved = counted_malloc(size);
  if (moved == nullptr) return nullptr;
  std::copy_n(static_cast<const char*>(pointer), old_size < size ? old_size : size,
              static_cast<char*>(moved));
  counted_free(pointer);
  return moved;
}

const XML_Memory_Handling_Suite counted_memory = {&counted_malloc, &counted_realloc, &counted_free};

}  // namespace

void TrackReader::ParserDeleter::operator()(XML_ParserStruct* parser) const {
  XML_ParserFree(parser);
}

TrackReader::TrackReader(const LocalZone& zone, bool all_sports)
    : parser_(XML_ParserCreate_MM(nullptr, &counted_memory, &namespace_separator)),
      zone_(zone),
      all_sports_(all_sports) {
  // A parser made with a separator has namespace processing on.
  if (!parser_) throw std::bad_alloc();
  // Expat keeps this address for the handlers, so the reader must stay at the same place in memory
  // for as long as the parser is used.
  XML_SetUserData(parser_.get(), this);
  XML_SetElementHandler(parser_.get(), &TrackReader::on_start, &TrackReader::on_end);
  XML_SetCharacterDataHandler(parser_.get(), &TrackReader::on_text);
}

TrackReader::~TrackReader() = default;

// No exception may pass through the parser's C code: running out of memory
// in a handler stops the parser instead, as its own shortage would.
void TrackReader::on_start(void* reader, const char* name, const char** attributes) {
  auto& self = *static_cast<TrackReader*>(reader);
  try {
    self.start_element(name, attributes);
  } catch (const std::bad_alloc&) {
    self.fail(0, "out of memory");
  }
}

void TrackReader::on_end(void* reader, const char*) {
  auto& self = *static_cast<TrackReader*>(reader);
  try {
    self.end_element();
  } catch (const std::bad_alloc&) {
    self.fail(0, "out of memory");
  }
}

void TrackReader::on_text(void* reader, const char* data, int length) {
  auto& self = *static_cast<TrackReader*>(reader);
  try {
    self.text(data, length);
  } catch (const std::bad_alloc&) {
    self.fail(0, "out of memory");
  }
}

std::size_t TrackReader::line() const {
  return static_cast<std::size_t>(XML_GetCurrentLineNumber(parser_.get()));
}

// Only the first failure is kept, since later ones may just follow from it. Expat can still
// deliver a few callbacks after being stopped, which is why the handlers test failed_ before they
// touch any state.
void TrackReader::fail(std::size_t line, std::string reason) {
  if (failed_) return;
  failed_ = true;
  error_ = {line, std::move(reason)};
  XML_StopParser(parser_.get(), XML_FALSE);
}

bool TrackReader::check_parse(int status) {
  // After fail() has stopped the parser, expat reports an error of its own for the abort. Testing
  // failed_ first keeps the reader's reason from being replaced by that one.
  if (failed_) return false;
  if (status == XML_STATUS_ERROR) {
    failed_ = true;
    const XML_Error code = XML_GetErrorCode(parser_.get());
    error_ = {code == XML_ERROR_NO_MEMORY ? 0 : line(),
              code == XML_ERROR_NO_MEMORY ? "out of memory" : XML_ErrorString(code)};
    return false;
  }
  return true;
}

// Returns false once anything has failed, in this call or an earlier one. Chunks may be cut
// anywhere, even inside a tag, as expat keeps the unfinished part. A chunk of 150000 bytes is
// parsed as 65536, 65536 and 18928.
bool TrackReader::feed(std::string_view chunk) {
  // In pieces, so that the parser's buffer stays small.
  constexpr std::size_t piece = std::size_t{64} << 10;
  while (!failed_ && !chunk.empty()) {
    const std::size_t size = chunk.size() < piece ? chunk.size() : piece;
    if (!check_parse(XML_Parse(parser_.get(), chunk.data(), static_cast<int>(size), XML_FALSE))) {
      return false;
    }
    chunk.remove_prefix(size);
  }
  return !failed_;
}

bool TrackReader::finish() {
  if (failed_) return false;
  // The empty final piece tells expat that the document is over, so elements still open become an
  // error here.
  if (!check_parse(XML_Parse(parser_.get(), nullptr, 0, XML_TRUE))) return false;
  // A GPX ride stays open after its track because the next track may belong to it, so the last one
  // is closed here. TCX rides were added as their activities ended.
  if (format_ == TrackFileFormat::gpx) end_ride();
  for (RecordedRide& ride : outcome_.rides) {
    if (ride.comment.empty()) ride.comment = document_name_;
  }
  // Nothing was taken and nothing named as skipped. Points that gave no ride make it a failure for
  // want of times; a document without points is skipped, with a reason that tells routes from an
  // empty recording.
  if (outcome_.rides.empty() && outcome_.skipped.empty()) {
    if (track_points_ > 0) {
      error_ = {0, no_times};
      failed_ = true;
      return false;
    }
    outcome_.skipped.push_back(saw_route_ ? route_not_ride : empty_recording);
  }
  return true;
}

// Moves the outcome away, so call it once, after finish.
RecordingOutcome TrackReader::take_outcome() {
  if (failed_) return refused(error_.line, error_.reason);
  outcome_.format = format_ == TrackFileFormat::tcx ? RecordingFormat::tcx : RecordingFormat::gpx;
  return std::move(outcome_);
}

// Expat gives a name as namespace, separator, local name, or as the bare local name without a
// namespace. GPX is taken with no namespace or one of its two known ones, TCX with any.
void TrackReader::start_root(std::string_view name) {
  root_line_ = line();
  const std::size_t separator = name.find(namespace_separator);
  const std::string_view space =
      separator == std::string_view::npos ? std::string_view() : name.substr(0, separator);
  const std::string_view local =
      separator == std::string_view::npos ? name : name.substr(separator + 1);
  if (local == "gpx" && (space.empty() || space == "http://www.topografix.com/GPX/1/0" ||
                         space == "http://www.topografix.com/GPX/1/1")) {
    format_ = TrackFileFormat::gpx;
  } else if (local == "TrainingCenterDatabase") {
    format_ = TrackFileFormat::tcx;
  } else {
    fail(root_line_, "unknown format (root element " + std::string(local) + ")");
    return;
  }
  // The separator is part of the prefix, so that a namespace which merely begins with the root's
  // does not match.
  namespace_prefix_ = space.empty() ? std::string() : std::string(space) + namespace_separator;
  roles_.push_back(Role::root);
}

void TrackReader::start_element(const char* name, const char** attributes) {
  if (failed_) return;
  // Counted before the checks for ignored content, so the limit also holds inside subtrees that
  // are otherwise passed over.
  if (++depth_ > max_depth) {
    fail(line(), "elements nested more than " + std::to_string(max_depth) + " deep");
    return;
  }
  if (roles_.empty()) {
    start_root(name);
    return;
  }
  // Counts the open elements of an ignored subtree: for an unknown a holding b holding c it goes
  // 1, 2, 3 and back to 0. roles_ is untouched meanwhile, so its top is still the parent when the
  // subtree ends.
  if (ignored_depth_ > 0) {
    ++ignored_depth_;
    return;
  }
  const std::string_view full(name);
  std::string_view local;
  // An element must be in the root's namespace, or in none if the root has none. One of an
  // extension's namespace is therefore ignored even when its local name is in the table.
  if (namespace_prefix_.empty()) {
    if (full.find(namespace_separator) == std::string_view::npos) local = full;
  } else if (full.starts_with(namespace_prefix_)) {
    local = full.substr(namespace_prefix_.size());
  }
  const Role parent = roles_.back();
  const Step* found = nullptr;
  if (!local.empty()) {
    const auto find_in = [&](const auto& steps) {
      for (const Step& step : steps) {
        if (step.parent == parent && step.name == local) return &step;
      }
      return static_cast<const Step*>(nullptr);
    };
    found = format_ == TrackFileFormat::gpx ? find_in(gpx_steps) : find_in(tcx_steps);
  }
  if (found == nullptr) {
    ignored_depth_ = 1;
    return;
  }
  roles_.push_back(found->child);
  start_role(found->child, attributes);
}

void TrackReader::start_role(Role role, const char** attributes) {
  switch (role) {
    case Role::trk:
      // Only the track's own state is reset. ride_ goes on, since several tracks of one day make
      // one ride; the new segment keeps the gap between them out of its distance and time.
      track_name_.clear();
      track_sport_ = Sport();
      track_has_points_ = false;
      ride_.metrics.start_segment();
      break;
    case Role::trkseg:
      ride_.metrics.start_segment();
      break;
    case Role::trkpt:
      start_gpx_point(attributes);
      break;
    case Role::activity:
      start_activity(attributes);
      break;
    case Role::lap:
      start_lap(attributes);
      break;
    case Role::route:
      saw_route_ = true;
      break;
    case Role::multisport:
      // Rides from this index on belong to the session, which is how end_multisport finds the ones
      // to merge.
      multisport_first_ride_ = outcome_.rides.size();
      in_multisport_ = true;
      legs_.clear();
      break;
    case Role::trackpoint:
      ++track_points_;
      point_ = TrackPoint();
      point_has_time_ = false;
      break;
    case Role::position:
      have_latitude_ = have_longitude_ = false;
      break;
    default:
      break;
  }
  if (collects_value(role)) {
    value_.clear();
    value_too_long_ = false;
    value_line_ = line();
    collecting_value_ = true;
  } else if (collects_name(role)) {
    collecting_name_ = true;
  }
}

void TrackReader::start_gpx_point(const char** attributes) {
  ++track_points_;
  point_ = TrackPoint();
  point_has_time_ = false;
  bool have_latitude = false, have_longitude = false;
  // Expat's attributes are names and values in turn, ended by a null pointer, hence the step of
  // two.
  for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
    const std::string_view key(attribute[0]);
    if (key == "lat") {
      have_latitude = read_number(attribute[1], point_.latitude);
    } else if (key == "lon") {
      have_longitude = read_number(attribute[1], point_.longitude);
    }
  }
  // A point without a readable position is left out; its time still
  // counts as a recorded one.
  point_.has_position = have_latitude && have_longitude && std::fabs(point_.latitude) <= 90.0 &&
                        std::fabs(point_.longitude) <= 180.0;
}

// Clears what the previous activity left, except bad_lap_figure_ and the counts of timed and
// positioned points, which end_activity resets.
void TrackReader::start_activity(const char** attributes) {
  bool has_sport = false;
  std::string_view sport;
  for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
    if (std::string_view(attribute[0]) == "Sport") {
      has_sport = true;
      sport = attribute[1];
    }
  }
  activity_sport_ = tcx_activity_sport(sport, has_sport);
  ride_ = Ride();
  activity_first_time_.reset();
  first_lap_start_.reset();
  activity_notes_.clear();
  activity_id_.clear();
  laps_ = laps_with_time_ = laps_with_distance_ = 0;
  lap_time_sum_ = lap_distance_sum_ = 0.0;
  lap_max_speed_.reset();
}

void TrackReader::start_lap(const char** attributes) {
  ++laps_;
  lap_has_time_ = lap_has_distance_ = false;
  for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
    // The first readable StartTime is kept; if a lap's cannot be read, the next lap's is tried.
    if (std::string_view(attribute[0]) == "StartTime" && !first_lap_start_) {
      first_lap_start_ = times_.read(attribute[1]);
    }
  }
}

void TrackReader::text(const char* data, int length) {
  // Text inside an ignored element is dropped even when a value is being collected around it.
  // Expat may deliver one text in several pieces, so what follows appends and does not assign.
  if (ignored_depth_ > 0 || failed_) return;
  const std::string_view piece(data, static_cast<std::size_t>(length));
  if (collecting_name_) {
    name_.append(piece);
    return;
  }
  if (!collecting_value_) return;
  // Leading white space is not kept, and trailing white space beyond the
  // limit is dropped; anything else beyond it makes the value unreadable.
  for (const char c : piece) {
    if (value_.empty() && is_blank(c)) continue;
    if (value_.size() < max_value_size) {
      value_ += c;
    } else if (!is_blank(c)) {
      value_too_long_ = true;
    }
  }
}

void TrackReader::end_element() {
  if (failed_) return;
  --depth_;
  // Mirrors start_element: an ignored element had no role pushed, so popping here would take its
  // parent's.
  if (ignored_depth_ > 0) {
    --ignored_depth_;
    return;
  }
  const Role role = roles_.back();
  roles_.pop_back();
  end_role(role);
}

// A lap's TotalTimeSeconds, DistanceMeters or MaximumSpeed.
void TrackReader::end_lap_figure(Role role) {
  // An unreadable, negative or infinite lap figure counts as missing,
  // and so does a time or distance no one ride reaches: the points give
  // that figure instead.
  double value = 0.0;
  // The limits are 48 h, or 172800 s, for a lap's time and 7200 km, that is 150 km/h for 48 h, for
  // its distance. A maximum speed only has to be finite and not negative.
  const double most = role == Role::lap_time       ? longest_ride_time
                      : role == Role::lap_distance ? fastest_ride_speed * longest_ride_time
                                                   : std::numeric_limits<double>::max();
  if (!read_number(value_, value) || value < 0.0 || value > most) {
    // The first bad figure of the activity is kept for the message, with at most 20 characters of
    // its text, as in "TotalTimeSeconds -5".
    if (!bad_lap_figure_) {
      bad_lap_figure_ = std::string(role == Role::lap_time       ? "TotalTimeSeconds"
                                    : role == Role::lap_distance ? "DistanceMeters"
                                                                 : "MaximumSpeed") +
                        " " + std::string(value_).substr(0, 20);
    }
    return;
  }
  // Only the first readable time and distance of a lap are added, so a repeated element does not
  // count twice.
  if (role == Role::lap_time && !lap_has_time_) {
    lap_has_time_ = true;
    lap_time_sum_ += value;
  } else if (role == Role::lap_distance && !lap_has_distance_) {
    lap_has_distance_ = true;
    lap_distance_sum_ += value;
  } else if (role == Role::lap_max_speed) {
    if (!lap_max_speed_ || value > *lap_max_speed_) lap_max_speed_ = value;
  }
}

void TrackReader::end_value(Role role) {
  collecting_value_ = false;
  // A cut-off number could still look valid, so an overlong value is emptied, which read_number
  // turns down.
  if (value_too_long_) value_.clear();
  switch (role) {
    case Role::trk_type:
      // Takes effect for the points that follow, so it relies on type standing before the track's
      // segments, as GPX orders them.
      track_sport_ = gpx_track_sport(value_);
      break;
    case Role::trkpt_time:
    case Role::trackpoint_time:
      // A time that cannot be read leaves point_has_time_ false, and the point is then dropped
      // when its element closes.
      if (const auto time = times_.read(value_)) {
        point_.time = *time;
        point_has_time_ = true;
      }
      break;
    // An unreadable coordinate or distance leaves it out of the point.
    case Role::latitude:
      have_latitude_ = read_number(value_, point_.latitude) && std::fabs(point_.latitude) <= 90.0;
      break;
    case Role::longitude:
      have_longitude_ =
          read_number(value_, point_.longitude) && std::fabs(point_.longitude) <= 180.0;
      break;
    case Role::distance:
      point_.has_distance = read_number(value_, point_.distance_m) && point_.distance_m >= 0.0;
      break;
    case Role::trkpt_ele:
    case Role::altitude:
      point_.has_elevation = read_number(value_, point_.elevation_m);
      break;
    case Role::lap_time:
    case Role::lap_distance:
    case Role::lap_max_speed:
      end_lap_figure(role);
      break;
    default:
      break;
  }
}

void TrackReader::end_role(Role role) {
  if (collects_value(role)) {
    end_value(role);
    return;
  }
  if (collects_name(role)) {
    collecting_name_ = false;
    std::string name = name_.finish();
    if (role == Role::document_name) {
      if (document_name_.empty()) document_name_ = std::move(name);
    } else if (role == Role::trk_name) {
      track_name_ = std::move(name);
    } else if (role == Role::activity_notes) {
      activity_notes_ = std::move(name);
    } else {
      activity_id_ = std::move(name);
    }
    return;
  }
  switch (role) {
    case Role::position:
      point_.has_position = have_latitude_ && have_longitude_;
      break;
    case Role::trkpt:
      if (point_has_time_) add_gpx_point();
      break;
    case Role::multisport:
      end_multisport();
      break;
    case Role::trk:
      // The ride is named after its first track that has both a name and points taken. This waits
      // for the track's end, when name and points are both known.
      if (track_has_points_ && ride_.comment.empty()) ride_.comment = track_name_;
      break;
    case Role::trackpoint:
      if (!point_has_time_) break;
      ++timed_points_;
      ++activity_timed_;
      if (point_.has_position) ++activity_positioned_;
      if (!activity_first_time_) activity_first_time_ = point_.time;
      // A point of neither position nor distance would break the stretch
      // between its neighbours; only its time counts.
      if (point_.has_position || point_.has_distance) ride_.metrics.add_point(point_);
      break;
    case Role::lap:
      end_lap();
      break;
    case Role::activity:
      end_activity();
      break;
    default:
      break;
  }
}

void TrackReader::add_gpx_point() {
  ++timed_points_;
  // Tested before the ride is touched, so a track of another sport neither opens a ride nor splits
  // one.
  if (track_sport_.named && !track_sport_.cycling && !all_sports_) {
    outcome_.skip({track_sport_.name});
    return;
  }
  ride_.virtual_ride = ride_.virtual_ride || track_sport_.virtual_ride;
  ride_.ebike = ride_.ebike || track_sport_.ebike;
  if (!track_has_points_) {
    // The first timed point of a track: on another day than the ride's, it
    // begins a ride of its own.
    track_has_points_ = true;
    // Only a track's first timed point is checked. A track from 23:30 to 00:40 stays one ride,
    // while a next track starting at 00:50 opens another, because the ride keeps the date it began
    // on.
    const CalendarDate date = local_date(zone_, point_.time);
    if (ride_.active && date != ride_.date) end_ride();
    if (!ride_.active) {
      ride_.active = true;
      ride_.date = date;
    }
  }
  if (point_.has_position) ride_.metrics.add_point(point_);
}

void TrackReader::end_lap() {
  if (lap_has_time_) ++laps_with_time_;
  if (lap_has_distance_) ++laps_with_distance_;
}

// The laps' figures that the points do not contradict: none of 0 where the
// points hold a ride, none whose average no bicycle reaches.
DeviceFigures TrackReader::lap_figures(const TrackSummary& points) const {
  DeviceFigures device;
  // A sum lacking a lap would be too small, so it is used only when every lap gave the figure:
  // with times in 2 of 3 laps there is no device time.
  if (laps_ > 0 && laps_with_time_ == laps_) device.time_s = lap_time_sum_;
  if (laps_ > 0 && laps_with_distance_ == laps_) device.distance_m = lap_distance_sum_;
  if (device.time_s == 0.0 && points.moving_s > 0.0) device.time_s.reset();
  if (device.distance_m == 0.0 && points.distance_m > 0.0) device.distance_m.reset();
  const double time = device.time_s.value_or(points.moving_s);
  const double distance = device.distance_m.value_or(points.distance_m);
  // A missing figure is stood in for by that of the points. Laps giving 50 km in 600 s are
  // dropped, as 150 km/h allows 25 km; both go, since the comparison cannot tell which is wrong.
  if (distance > fastest_ride_speed * time) {
    device.time_s.reset();
    device.distance_m.reset();
  }
  device.max_speed = lap_max_speed_;
  return device;
}

// The ride of the activity just ended, when it has a start and its figures
// can be read. When they cannot, a ride `taken` fails; one left out is
// only no ride.
std::optional<RecordedRide> TrackReader::activity_ride(bool taken) {
  const std::optional<double> start =
      activity_first_time_ ? activity_first_time_ : first_lap_start_;
  if (!start) return std::nullopt;
  TrackSummary points = ride_.metrics.summary();
  // The metrics get only points with a position or distance, so their own start can be later than
  // the first recorded time, or unset when there were none.
  points.start_time = *start;
  const DeviceFigures device = lap_figures(points);
  RecordedRide ride = recorded_ride(points, device);
  // A lap figure not taken, and the points give no ride instead (under
  // 0.005 km and 0.005 h): the lap's figure is the reason.
  const bool no_ride = ride.distance_m < 5.0 && ride.time_s < 18.0;
  if (bad_lap_figure_ && (!device.distance_m || !device.time_s) && (points.points < 2 || no_ride)) {
    if (taken) fail(line(), "unreadable lap figure (" + *bad_lap_figure_ + ")");
    return std::nullopt;
  }
  ride.comment = !activity_notes_.empty() ? activity_notes_ : activity_id_;
  // An activity without timed points is not called indoor, as there is nothing to show that a
  // position was missing.
  ride.indoor = activity_timed_ > 0 && activity_positioned_ == 0;
  return ride;
}

void TrackReader::end_activity() {
  const bool cycling = !activity_sport_.named || activity_sport_.cycling;
  if (!cycling && !all_sports_) outcome_.skip({activity_sport_.name});
  const bool had_start = activity_first_time_ || first_lap_start_;
  // Worked out for a sport left out as well, because set_other_choice needs the figures of every
  // leg.
  std::optional<RecordedRide> ride = activity_ride(cycling || all_sports_);
  if (failed_) return;
  if (in_multisport_ && had_start) {
    std::optional<RecordedRide::Figures> figures;
    // A leg that started but gave no ride is still listed, with empty figures, so that
    // set_other_choice knows its total would be incomplete.
    if (ride) figures = RecordedRide::Figures{ride->distance_m, ride->time_s, ride->start_time};
    legs_.push_back({figures, cycling});
  }
  if (ride && (cycling || all_sports_)) outcome_.rides.push_back(std::move(*ride));
  bad_lap_figure_.reset();
  activity_timed_ = activity_positioned_ = 0;
  ride_ = Ride();
}

// The distance and time the session gives with the other choice of sports
// (its Biking legs, or all of them), where that differs from the ride's: a
// ride stored so is the same.
void TrackReader::set_other_choice(RecordedRide& ride) const {
  RecordedRide::Figures other;
  for (const Leg& leg : legs_) {
    // With all sports taken the other choice is the cycling legs; otherwise it is all legs. For a
    // swim of 1500 m in 1800 s, a ride of 40000 m in 4200 s and a run of 10000 m in 3000 s, the
    // ride has 40000 m and the other choice 51500 m in 9000 s.
    if (all_sports_ && !leg.cycling) continue;
    if (!leg.figures) return;
    other.distance_m += leg.figures->distance_m;
    other.time_s += leg.figures->time_s;
    // HUGE_VAL stands in until a first start is known, so that any real start replaces it.
    other.start_time = std::min(other.start_time.value_or(HUGE_VAL), *leg.figures->start_time);
  }
  if (other.start_time && (other.distance_m != ride.distance_m || other.time_s != ride.time_s)) {
    ride.other_choice = other;
  }
}

// The Biking activities of a multisport session are one ride.
void TrackReader::end_multisport() {
  in_multisport_ = false;
  // Merges the session's later rides into its first one. With all_sports_ the legs of other sports
  // are among them too.
  if (outcome_.rides.size() > multisport_first_ride_ + 1) {
    RecordedRide& first = outcome_.rides[multisport_first_ride_];
    for (std::size_t i = multisport_first_ride_ + 1; i < outcome_.rides.size(); ++i) {
      const RecordedRide& leg = outcome_.rides[i];
      first.start_time = std::min(first.start_time, leg.start_time);
      first.distance_m += leg.distance_m;
      first.time_s += leg.time_s;
      first.max_speed = std::max(first.max_speed, leg.max_speed);
      if (first.comment.empty()) first.comment = leg.comment;
      // The climb stays empty when no leg has one; a leg without it adds nothing to the others.
      if (leg.climb_m) first.climb_m = first.climb_m.value_or(0.0) + *leg.climb_m;
      first.indoor = first.indoor && leg.indoor;
    }
    outcome_.rides.resize(multisport_first_ride_ + 1);
  }
  // Also done for a session with a single ride, as its swim or run may have been left out. It must
  // come before legs_ is cleared.
  if (outcome_.rides.size() == multisport_first_ride_ + 1) set_other_choice(outcome_.rides.back());
  legs_.clear();
}

// Closes a GPX ride, on a change of day or at the end of the document; without an open ride it
// does nothing. No device figures are passed, so the ride rests on its points alone.
void TrackReader::end_ride() {
  if (!ride_.active) return;
  RecordedRide ride = recorded_ride(ride_.metrics.summary(), {});
  ride.comment = std::move(ride_.comment);
  ride.virtual_ride = ride_.virtual_ride;
  ride.ebike = ride_.ebike;
  outcome_.rides.push_back(std::move(ride));
  ride_ = Ride();
}

}  // namespace velotrak
