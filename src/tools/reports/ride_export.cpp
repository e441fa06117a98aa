/*
 * Turns rides into a CSV or JSON document, appended piece by piece to the caller's buffer. The
 * calls must come in the order begin, add for each ride, finish, because the count that add raises
 * also decides the JSON separators and the closing bracket. Both formats convert a text field to
 * UTF-8 in the shared text_ buffer first, then quote or escape it into the output.
 */
#include "tools/reports/ride_export.h"

#include <string_view>

#include "tools/reports/output_text.h"
#include "tools/reports/ride_date.h"

namespace velotrak {

namespace {

bool needs_quotes(std::string_view text) {
  // front() and back() below are undefined on an empty view, so an empty field leaves here,
  // unquoted.
  if (text.empty()) return false;
  if (text.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return blank(text.front()) || blank(text.back());
}

// A CSV field of UTF-8 text (the quoting bytes are all below 128, so the
// test on the converted text is the test on the ride's bytes).
void append_csv_text(std::string& out, std::string_view text) {
  if (!needs_quotes(text)) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

void RideExport::begin(std::string& out) {
  if (format_ == ExportFormat::csv) {
    out += "date,max_speed,odometer,trip_distance,average_speed,total_time,comments,iso_date\r\n";
  } else {
    out += '[';
  }
}

void RideExport::add(std::string& out, const RideRecord& ride) {
  if (format_ == ExportFormat::csv) {
    add_csv(out, ride);
  } else {
    add_json(out, ride);
  }
  // Raised after the record is written: add_json takes a count of 0 to mean that no comma is
  // needed before this object.
  ++count_;
}

void RideExport::finish(std::string& out) {
  // With no rides the document is "[]" on one line; otherwise the bracket closes on its own line
  // after the last object.
  if (format_ == ExportFormat::json) out += count_ == 0 ? "]\n" : "\n]\n";
}

void RideExport::add_csv(std::string& out, const RideRecord& ride) {
  // The converters append, so text_ must be cleared before each field or the comments would start
  // with the date.
  text_.clear();
  append_ride_text_utf8(text_, ride.date);
  append_csv_text(out, text_);
  for (const Single value : {ride.max_speed, ride.odometer, ride.trip_distance,
                             ride.average_speed, ride.total_time}) {
    out += ',';
    append_shortest(out, value);
  }
  out += ',';
  text_.clear();
  append_ride_text_utf8(text_, ride.comments);
  append_csv_text(out, text_);
  out += ',';
  // Reads the ride's own bytes, since text_ holds the comments by now.
  if (const std::optional<CalendarDate> date = read_ride_date(ride.date)) {
    out += iso_date_text(*date);
  }
  out += "\r\n";
}

void RideExport::add_json(std::string& out, const RideRecord& ride) {
  out += count_ == 0 ? "\n  {\"date\": " : ",\n  {\"date\": ";
  text_.clear();
  append_ride_text_utf8(text_, ride.date);
  append_json_string(out, text_);
  out += ", \"max_speed\": ";
  append_json_number(out, ride.max_speed);
  out += ", \"odometer\": ";
  append_json_number(out, ride.odometer);
  out += ", \"trip_distance\": ";
  append_json_number(out, ride.trip_distance);
  out += ", \"average_speed\": ";
  append_json_number(out, ride.average_speed);
  out += ", \"total_time\": ";
  append_json_number(out, ride.total_time);
  out += ", \"comments\": ";
  text_.clear();
  append_ride_text_utf8(text_, ride.comments);
  append_json_string(out, text_);
  out += ", \"iso_date\": ";
  if (const std::optional<CalendarDate> date = read_ride_date(ride.date)) {
    append_json_string(out, iso_date_text(*date));
  } else {
    out += "null";
  }
  out += '}';
}

}  // namespace velotrak
