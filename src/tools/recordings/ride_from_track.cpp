#include "tools/recordings/ride_from_track.h"

#include <time.h>

#include <cmath>
#include <cstdio>

#include "base/cp437.h"

namespace velotrak {

namespace {

// The next code point of `text` from `at`, moving `at` past it; a byte that
// starts no valid UTF-8 sequence is taken alone as U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  constexpr char32_t invalid = 0xFFFD;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length;
  char32_t value;
  char32_t least;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    ++at;
    return invalid;
  }
  if (at + length > text.size()) {
    ++at;
    return invalid;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return invalid;
    }
    value = (value << 6) | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++at;
    return invalid;
  }
  at += length;
  return value;
}

bool is_white_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 ||
         c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string two_decimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

std::optional<DistanceUnit> parse_distance_unit(std::string_view text) {
  if (text == "km") return DistanceUnit::kilometres;
  if (text == "mi") return DistanceUnit::miles;
  return std::nullopt;
}

const char* unit_name(DistanceUnit unit) { return unit == DistanceUnit::miles ? "mi" : "km"; }

double metres_per_unit(DistanceUnit unit) {
  return unit == DistanceUnit::miles ? 1609.344 : 1000.0;
}

std::string comment_from_name(std::string_view utf8_name) {
  std::string comment;
  bool blank_pending = false;
  std::size_t at = 0;
  while (at < utf8_name.size() && comment.size() < max_comment_size) {
    const char32_t c = next_code_point(utf8_name, at);
    if (is_white_space(c)) {
      blank_pending = !comment.empty();
      continue;
    }
    if (blank_pending) {
      comment += ' ';
      blank_pending = false;
      if (comment.size() == max_comment_size) break;
    }
    unsigned char byte = '?';
    if (c == '"') {
      byte = '\'';
    } else if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
      if (const auto mapped = unicode_to_cp437(c); mapped && *mapped >= 0x20 && *mapped != 0x7F)
        byte = *mapped;
    }
    comment += static_cast<char>(byte);
  }
  return comment;
}

std::string_view base_name(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string local_date_text(double time) {
  tzset();
  const time_t seconds = static_cast<time_t>(std::floor(time));
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr) return "01-01-1970";
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

RideRecord ride_from_track(const TrackSummary& summary, DistanceUnit unit, Single previous_odometer,
                           std::string comments) {
  const double per_unit = metres_per_unit(unit);
  const double trip = summary.distance_m / per_unit;
  RideRecord ride;
  ride.date = local_date_text(summary.start_time);
  ride.trip_distance = static_cast<Single>(trip);
  ride.odometer = static_cast<Single>(static_cast<double>(previous_odometer) + trip);
  ride.total_time = static_cast<Single>(summary.moving_s / 3600.0);
  ride.average_speed = static_cast<Single>(summary.average_speed * 3600.0 / per_unit);
  ride.max_speed = static_cast<Single>(summary.max_speed * 3600.0 / per_unit);
  ride.comments = std::move(comments);
  return ride;
}

bool same_recording(const RideRecord& a, const RideRecord& b) {
  return a.date == b.date && file_form(a.trip_distance) == file_form(b.trip_distance) &&
         file_form(a.total_time) == file_form(b.total_time);
}

std::string ride_summary(const RideRecord& ride, DistanceUnit unit) {
  std::string line = ride.date;
  line += "  " + two_decimals(ride.trip_distance) + ' ' + unit_name(unit);
  line += "  " + two_decimals(ride.total_time) + " h";
  if (!ride.comments.empty()) {
    line += "  ";
    for (const char byte : ride.comments) append_glyph_utf8(line, static_cast<unsigned char>(byte));
  }
  return line;
}

}  // namespace velotrak
