#pragma once

// Recordings made in the tests, with known geometry and timing: points
// along the equator, where a degree of longitude is a known arc.

#include <stdlib.h>
#include <time.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/recordings/great_circle.h"

namespace velotrak::testing {

// Sets TZ while it lives, then puts it back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// 2026-06-12T07:00:00Z.
inline constexpr double ride_start = 1781247600.0;

struct Fix {
  double time;
  double latitude;
  double longitude;
  double device_distance;  // metres along the route, for TCX
};

// A route of segments of timed points, built leg by leg.
class Route {
 public:
  explicit Route(double start = ride_start) : time_(start) { segments_.emplace_back(); }

  // Riding east at `speed` m/s for `seconds`, a point every `step` s.
  Route& ride(double seconds, double speed, double step = 1.0) {
    if (segments_.back().empty()) add_point();
    for (double t = step; t <= seconds + 1e-9; t += step) {
      time_ += step;
      east_m_ += speed * step;
      device_m_ += speed * step;
      add_point();
    }
    return *this;
  }
  // Standing still for `seconds`, a point every `step` s.
  Route& pause(double seconds, double step = 10.0) { return ride(seconds, 0.0, step); }
  // A new segment `gap` s later and `jump` m further east.
  Route& new_segment(double gap, double jump) {
    time_ += gap;
    east_m_ += jump;
    segments_.emplace_back();
    return *this;
  }
  // Moves the last point `offset` m north (a GPS jump).
  Route& jump_last(double offset) {
    segments_.back().back().latitude = degrees(offset);
    return *this;
  }

  const std::vector<std::vector<Fix>>& segments() const { return segments_; }

  static double degrees(double metres) {
    return metres / earth_radius_m * 180.0 / std::numbers::pi;
  }

 private:
  void add_point() { segments_.back().push_back({time_, 0.0, degrees(east_m_), device_m_}); }

  double time_;
  double east_m_ = 0.0;
  double device_m_ = 0.0;
  std::vector<std::vector<Fix>> segments_;
};

inline std::string time_text(double time) {
  const time_t whole = static_cast<time_t>(std::floor(time));
  struct tm fields {};
  gmtime_r(&whole, &fields);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &fields);
  std::string result = text;
  const double fraction = time - std::floor(time);
  if (fraction > 0.0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.3f", fraction);
    result += digits + 1;
  }
  return result + "Z";
}

inline std::string number_text(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%.9f", value);
  return text;
}

inline std::string point_text(const Fix& fix) {
  return "<trkpt lat=\"" + number_text(fix.latitude) + "\" lon=\"" + number_text(fix.longitude) +
         "\"><ele>12.5</ele><time>" + time_text(fix.time) + "</time></trkpt>\n";
}

// One track of a GPX document: the route's segments, its name and type.
struct GpxTrack {
  Route route;
  std::string name = "Morning ride";
  std::string type;  // none when empty
};

struct GpxOptions {
  std::string version = "1.1";  // "1.1", "1.0", or "" for a gpx without a namespace
  bool byte_order_mark = false;
  std::string metadata_name;  // metadata/name (gpx/name in 1.0); none when empty
};

inline std::string gpx_document(const std::vector<GpxTrack>& tracks,
                                const GpxOptions& options = {}) {
  std::string gpx = options.byte_order_mark ? "\xEF\xBB\xBF" : "";
  gpx += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx creator=\"test\"";
  if (!options.version.empty()) {
    gpx += " version=\"" + options.version + "\" xmlns=\"http://www.topografix.com/GPX/" +
           (options.version == "1.0" ? "1/0" : "1/1") + "\"";
  }
  gpx += ">\n";
  if (!options.metadata_name.empty()) {
    gpx += options.version == "1.0"
               ? "<name>" + options.metadata_name + "</name>\n"
               : "<metadata><name>" + options.metadata_name + "</name></metadata>\n";
  }
  for (const GpxTrack& track : tracks) {
    gpx += "<trk>\n";
    if (!track.name.empty()) gpx += "<name>" + track.name + "</name>\n";
    if (!track.type.empty()) gpx += "<type>" + track.type + "</type>\n";
    for (const auto& segment : track.route.segments()) {
      gpx += "<trkseg>\n";
      for (const Fix& fix : segment) gpx += point_text(fix);
      gpx += "</trkseg>\n";
    }
    gpx += "</trk>\n";
  }
  return gpx + "</gpx>\n";
}

// A GPX 1.1 (or 1.0) document of one track of the route.
inline std::string gpx_of(const Route& route, const std::string& track_name = "Morning ride",
                          const char* version = "1.1") {
  GpxOptions options;
  options.version = version;
  return gpx_document({{route, track_name, ""}}, options);
}

struct TcxOptions {
  std::string notes;
  // With a scale, the DistanceMeters of each point are its distance along
  // the route times that factor (a wheel sensor that reads long); without,
  // none.
  double device_scale = 0.0;
  std::string sport = "Biking";  // no Sport attribute when empty
  // A new Lap every so many seconds of the route; 0: one lap.
  double lap_seconds = 0.0;
  // Each lap's TotalTimeSeconds and DistanceMeters (as many as there are
  // laps); none when empty.
  std::vector<std::pair<double, double>> lap_totals;
};

// A TCX document of one activity, each route segment a Track of its lap.
inline std::string tcx_document(const Route& route, const TcxOptions& options) {
  const double start = route.segments().front().front().time;
  std::string tcx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  tcx +=
      "<TrainingCenterDatabase "
      "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">\n"
      "<Activities>\n<Activity";
  if (!options.sport.empty()) tcx += " Sport=\"" + options.sport + "\"";
  tcx += ">\n<Id>" + time_text(start) + "</Id>\n";
  std::size_t lap = 0;
  const auto open_lap = [&](double lap_start) {
    tcx += "<Lap StartTime=\"" + time_text(lap_start) + "\">\n";
    if (lap < options.lap_totals.size()) {
      char totals[160];
      std::snprintf(totals, sizeof totals,
                    "<TotalTimeSeconds>%.17g</TotalTimeSeconds>\n"
                    "<DistanceMeters>%.17g</DistanceMeters>\n",
                    options.lap_totals[lap].first, options.lap_totals[lap].second);
      tcx += totals;
    }
    ++lap;
  };
  open_lap(start);
  double lap_end = options.lap_seconds > 0.0 ? start + options.lap_seconds : 1e300;
  for (const auto& segment : route.segments()) {
    tcx += "<Track>\n";
    for (const Fix& fix : segment) {
      if (fix.time > lap_end) {
        tcx += "</Track>\n</Lap>\n";
        open_lap(fix.time);
        lap_end += options.lap_seconds;
        tcx += "<Track>\n";
      }
      tcx += "<Trackpoint><Time>" + time_text(fix.time) + "</Time><Position><LatitudeDegrees>" +
             number_text(fix.latitude) + "</LatitudeDegrees><LongitudeDegrees>" +
             number_text(fix.longitude) + "</LongitudeDegrees></Position>";
      if (options.device_scale > 0.0) {
        tcx += "<DistanceMeters>" + number_text(fix.device_distance * options.device_scale) +
               "</DistanceMeters>";
      }
      tcx += "</Trackpoint>\n";
    }
    tcx += "</Track>\n";
  }
  tcx += "</Lap>\n";
  if (!options.notes.empty()) tcx += "<Notes>" + options.notes + "</Notes>\n";
  tcx += "</Activity>\n</Activities>\n</TrainingCenterDatabase>\n";
  return tcx;
}

inline std::string tcx_of(const Route& route, const std::string& notes, double device_scale = 0.0) {
  TcxOptions options;
  options.notes = notes;
  options.device_scale = device_scale;
  return tcx_document(route, options);
}

// `bytes` compressed as one gzip member, by zlib.
inline std::string gzip_of(const std::string& bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&stream, bytes.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace velotrak::testing
