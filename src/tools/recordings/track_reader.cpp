#include "tools/recordings/track_reader.h"

#include <expat.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace velotrak {

enum class TrackReader::Role : unsigned char {
  root,
  // GPX
  metadata,
  document_name,
  trk,
  trk_name,
  trkseg,
  trkpt,
  trkpt_time,
  // TCX
  activities,
  activity,
  activity_id,
  activity_notes,
  lap,
  track,
  trackpoint,
  trackpoint_time,
  position,
  latitude,
  longitude,
  distance,
};

namespace {

using Role = TrackReader::Role;

// Between the namespace and the local name of an element; no character of
// a namespace name can be this one.
constexpr char namespace_separator = '\x01';

struct Step {
  Role parent;
  std::string_view name;
  Role child;
};

constexpr Step gpx_steps[] = {
    {Role::root, "metadata", Role::metadata},      {Role::root, "name", Role::document_name},
    {Role::metadata, "name", Role::document_name}, {Role::root, "trk", Role::trk},
    {Role::trk, "name", Role::trk_name},           {Role::trk, "trkseg", Role::trkseg},
    {Role::trkseg, "trkpt", Role::trkpt},          {Role::trkpt, "time", Role::trkpt_time},
};

constexpr Step tcx_steps[] = {
    {Role::root, "Activities", Role::activities},
    {Role::activities, "Activity", Role::activity},
    {Role::activity, "Id", Role::activity_id},
    {Role::activity, "Notes", Role::activity_notes},
    {Role::activity, "Lap", Role::lap},
    {Role::lap, "Track", Role::track},
    {Role::track, "Trackpoint", Role::trackpoint},
    {Role::trackpoint, "Time", Role::trackpoint_time},
    {Role::trackpoint, "Position", Role::position},
    {Role::trackpoint, "DistanceMeters", Role::distance},
    {Role::position, "LatitudeDegrees", Role::latitude},
    {Role::position, "LongitudeDegrees", Role::longitude},
};

bool collects_text(Role role) {
  switch (role) {
    case Role::document_name:
    case Role::trk_name:
    case Role::trkpt_time:
    case Role::activity_id:
    case Role::activity_notes:
    case Role::trackpoint_time:
    case Role::latitude:
    case Role::longitude:
    case Role::distance:
      return true;
    default:
      return false;
  }
}

// An xsd:decimal or xsd:double text, white space around it allowed.
bool read_number(std::string_view text, double& value) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

void TrackReader::ParserDeleter::operator()(XML_ParserStruct* parser) const {
  XML_ParserFree(parser);
}

TrackReader::TrackReader() : parser_(XML_ParserCreateNS(nullptr, namespace_separator)) {
  if (!parser_) throw std::runtime_error("expat: cannot create a parser");
  XML_SetUserData(parser_.get(), this);
  XML_SetElementHandler(parser_.get(), &TrackReader::on_start, &TrackReader::on_end);
  XML_SetCharacterDataHandler(parser_.get(), &TrackReader::on_text);
}

TrackReader::~TrackReader() = default;

void TrackReader::on_start(void* reader, const char* name, const char** attributes) {
  static_cast<TrackReader*>(reader)->start_element(name, attributes);
}

void TrackReader::on_end(void* reader, const char*) {
  static_cast<TrackReader*>(reader)->end_element();
}

void TrackReader::on_text(void* reader, const char* data, int length) {
  static_cast<TrackReader*>(reader)->text(data, length);
}

std::size_t TrackReader::line() const {
  return static_cast<std::size_t>(XML_GetCurrentLineNumber(parser_.get()));
}

void TrackReader::fail(std::size_t line, std::string reason) {
  if (failed_) return;
  failed_ = true;
  error_ = {line, std::move(reason)};
  XML_StopParser(parser_.get(), XML_FALSE);
}

bool TrackReader::check_parse(int status) {
  if (failed_) return false;
  if (status == XML_STATUS_ERROR) {
    failed_ = true;
    error_ = {line(), XML_ErrorString(XML_GetErrorCode(parser_.get()))};
    return false;
  }
  return true;
}

bool TrackReader::feed(std::string_view chunk) {
  while (!failed_ && !chunk.empty()) {
    const std::size_t size =
        chunk.size() < (std::size_t{1} << 30) ? chunk.size() : std::size_t{1} << 30;
    if (!check_parse(XML_Parse(parser_.get(), chunk.data(), static_cast<int>(size), XML_FALSE))) {
      return false;
    }
    chunk.remove_prefix(size);
  }
  return !failed_;
}

bool TrackReader::finish() {
  if (failed_) return false;
  if (!check_parse(XML_Parse(parser_.get(), nullptr, 0, XML_TRUE))) return false;
  for (TrackResult& track : tracks_) {
    if (format_ == TrackFileFormat::gpx) track.second_name = document_name_;
  }
  return true;
}

void TrackReader::start_root(std::string_view name) {
  root_line_ = line();
  const std::size_t separator = name.find(namespace_separator);
  const std::string_view space =
      separator == std::string_view::npos ? std::string_view() : name.substr(0, separator);
  const std::string_view local =
      separator == std::string_view::npos ? name : name.substr(separator + 1);
  if (local == "gpx" && (space == "http://www.topografix.com/GPX/1/0" ||
                         space == "http://www.topografix.com/GPX/1/1")) {
    format_ = TrackFileFormat::gpx;
  } else if (local == "TrainingCenterDatabase") {
    format_ = TrackFileFormat::tcx;
  } else {
    fail(root_line_, "unknown format (root element " + std::string(local) + ")");
    return;
  }
  namespace_prefix_ = space.empty() ? std::string() : std::string(space) + namespace_separator;
  roles_.push_back(Role::root);
}

void TrackReader::start_element(const char* name, const char** attributes) {
  if (failed_) return;
  if (roles_.empty()) {
    start_root(name);
    return;
  }
  if (ignored_depth_ > 0) {
    ++ignored_depth_;
    return;
  }
  std::string_view full(name);
  std::string_view local;
  if (namespace_prefix_.empty()) {
    if (full.find(namespace_separator) == std::string_view::npos) local = full;
  } else if (full.starts_with(namespace_prefix_)) {
    local = full.substr(namespace_prefix_.size());
  }
  const Role parent = roles_.back();
  bool known = false;
  Role role{};
  if (!local.empty()) {
    const auto try_steps = [&](const auto& steps) {
      for (const Step& step : steps) {
        if (step.parent == parent && step.name == local) {
          role = step.child;
          known = true;
          return;
        }
      }
    };
    if (format_ == TrackFileFormat::gpx) {
      try_steps(gpx_steps);
    } else {
      try_steps(tcx_steps);
    }
  }
  if (!known) {
    ignored_depth_ = 1;
    return;
  }
  roles_.push_back(role);

  switch (role) {
    case Role::trk:
    case Role::activity:
      metrics_ = TrackMetrics();
      track_ = TrackResult();
      track_.line = line();
      break;
    case Role::trkseg:
    case Role::track:
      metrics_.start_segment();
      break;
    case Role::trkpt:
      start_point(attributes);
      break;
    case Role::trackpoint:
      point_ = TrackPoint();
      point_has_time_ = false;
      break;
    case Role::position:
      have_latitude_ = have_longitude_ = false;
      break;
    default:
      break;
  }
  if (collects_text(role)) {
    text_.clear();
    text_line_ = line();
    collecting_ = true;
  }
}

void TrackReader::start_point(const char** attributes) {
  point_ = TrackPoint();
  point_has_time_ = false;
  bool have_latitude = false, have_longitude = false;
  for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
    const std::string_view key(attribute[0]);
    if (key == "lat") {
      have_latitude = read_number(attribute[1], point_.latitude);
    } else if (key == "lon") {
      have_longitude = read_number(attribute[1], point_.longitude);
    }
  }
  if (!have_latitude || !have_longitude || std::fabs(point_.latitude) > 90.0 ||
      std::fabs(point_.longitude) > 180.0) {
    fail(line(), "bad coordinate");
    return;
  }
  point_.has_position = true;
}

void TrackReader::text(const char* data, int length) {
  if (!collecting_ || ignored_depth_ > 0 || failed_) return;
  const std::size_t room = max_text_size - text_.size();
  text_.append(data,
               static_cast<std::size_t>(length) < room ? static_cast<std::size_t>(length) : room);
}

void TrackReader::end_text_element(Role role) {
  collecting_ = false;
  switch (role) {
    case Role::document_name:
      if (document_name_.empty()) document_name_ = text_;
      break;
    case Role::trk_name:
      track_.name = text_;
      break;
    case Role::activity_notes:
      track_.name = text_;
      break;
    case Role::activity_id:
      track_.second_name = text_;
      break;
    case Role::trkpt_time:
    case Role::trackpoint_time: {
      const auto time = times_.read(text_);
      if (!time) {
        fail(text_line_, "bad time");
        return;
      }
      point_.time = *time;
      point_has_time_ = true;
      break;
    }
    case Role::latitude:
      have_latitude_ = read_number(text_, point_.latitude) && std::fabs(point_.latitude) <= 90.0;
      if (!have_latitude_) fail(text_line_, "bad coordinate");
      break;
    case Role::longitude:
      have_longitude_ =
          read_number(text_, point_.longitude) && std::fabs(point_.longitude) <= 180.0;
      if (!have_longitude_) fail(text_line_, "bad coordinate");
      break;
    case Role::distance:
      point_.has_distance = read_number(text_, point_.distance_m) && point_.distance_m >= 0.0;
      if (!point_.has_distance) fail(text_line_, "bad distance");
      break;
    default:
      break;
  }
}

void TrackReader::end_element() {
  if (failed_) return;
  if (ignored_depth_ > 0) {
    --ignored_depth_;
    return;
  }
  const Role role = roles_.back();
  roles_.pop_back();
  if (collects_text(role)) {
    end_text_element(role);
    return;
  }
  switch (role) {
    case Role::position:
      point_.has_position = have_latitude_ && have_longitude_;
      break;
    case Role::trkpt:
      if (point_has_time_) metrics_.add_point(point_);
      break;
    case Role::trackpoint:
      if (point_has_time_ && (point_.has_position || point_.has_distance)) {
        metrics_.add_point(point_);
      }
      break;
    case Role::trk:
    case Role::activity:
      track_.summary = metrics_.summary();
      if (track_.summary.points == 0) {
        fail(track_.line,
             role == Role::trk ? "track without timed points" : "activity without timed points");
        return;
      }
      tracks_.push_back(std::move(track_));
      break;
    case Role::root:
      if (tracks_.empty()) fail(root_line_, "no track with timed points");
      break;
    default:
      break;
  }
}

}  // namespace velotrak
