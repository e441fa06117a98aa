#include "tools/reports/ride_export.h"

#include <string_view>

#include "tools/reports/output_text.h"
#include "tools/reports/ride_date.h"

namespace velotrak {

void RideExport::begin(std::string& out) {
  if (format_ == ExportFormat::csv) {
    out += "date,max_speed,odometer,trip_distance,average_speed,total_time,comments,iso_date";
    out += with_file_ ? ",file\r\n" : "\r\n";
  } else {
    out += '[';
  }
}

void RideExport::add(std::string& out, const RideRecord& ride) {
  add(out, ride, read_ride_date(ride.date));
}

void RideExport::add(std::string& out, const RideRecord& ride, std::optional<CalendarDate> date,
                     std::string_view file) {
  if (format_ == ExportFormat::csv) {
    add_csv(out, ride, date, file);
  } else {
    add_json(out, ride, date, file);
  }
  ++count_;
}

void RideExport::finish(std::string& out) {
  if (format_ == ExportFormat::json) out += count_ == 0 ? "]\n" : "\n]\n";
}

void RideExport::add_csv(std::string& out, const RideRecord& ride,
                         std::optional<CalendarDate> date, std::string_view file) {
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
  if (date) out += iso_date_text(*date);
  if (with_file_) {
    out += ',';
    text_.clear();
    append_name_utf8(text_, file);
    append_csv_text(out, text_);
  }
  out += "\r\n";
}

void RideExport::add_json(std::string& out, const RideRecord& ride,
                          std::optional<CalendarDate> date, std::string_view file) {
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
  if (date) {
    append_json_string(out, iso_date_text(*date));
  } else {
    out += "null";
  }
  if (with_file_) {
    out += ", \"file\": ";
    text_.clear();
    append_name_utf8(text_, file);
    append_json_string(out, text_);
  }
  out += '}';
}

}  // namespace velotrak
