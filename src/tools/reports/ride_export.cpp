/*
 * Turns rides into CSV or JSON text, appended to the caller's buffer one ride at a time. begin,
 * add and finish must run in that order, since the count of rides added so far decides the JSON
 * separators and the closing bracket. Both formats walk kRideFields, so its order sets the columns
 * and the keys alike, and then add the date as read and, if asked for, the file.
 */
#include "tools/reports/ride_export.h"

#include <string_view>

#include "data/ride_format.h"
#include "tools/reports/output_text.h"
#include "tools/reports/ride_date.h"

namespace velotrak {

void RideExport::begin(std::string& out) {
  if (format_ == ExportFormat::csv) {
    // The fields by the names of the one table, in its order.
    for (const RecordField& field : kRideFields) {
      out += field.name;
      // Each field brings its own comma, so iso_date can follow directly; add_csv keeps the same
      // pattern.
      out += ',';
    }
    out += "iso_date";
    out += with_file_ ? ",file\r\n" : "\r\n";
  } else {
    out += '[';
  }
}

void RideExport::add(std::string& out, const RideRecord& ride) {
  // Uses the default order, month first, and passes no file. An export with a file column needs
  // the other overload.
  add(out, ride, read_ride_date(ride.date));
}

void RideExport::add(std::string& out, const RideRecord& ride, std::optional<CalendarDate> date,
                     std::string_view file) {
  if (format_ == ExportFormat::csv) {
    add_csv(out, ride, date, file);
  } else {
    add_json(out, ride, date, file);
  }
  // Counted only after writing, because add_json takes a count of 0 as the sign of the first ride.
  ++count_;
}

void RideExport::finish(std::string& out) {
  // Without rides the array closes at once as "[]"; otherwise the bracket gets a line of its own.
  // CSV needs no ending.
  if (format_ == ExportFormat::json) out += count_ == 0 ? "]\n" : "\n]\n";
}

void RideExport::add_csv(std::string& out, const RideRecord& ride, std::optional<CalendarDate> date,
                         std::string_view file) {
  for (const RecordField& field : kRideFields) {
    if (field.is_text()) {
      text_.clear();
      append_ride_text_utf8(text_, ride.*field.text);
      append_csv_text(out, text_);
    } else {
      append_shortest(out, ride.*field.number);
    }
    out += ',';
  }
  // Without a date the field stays empty, but its comma is already written, so the columns keep
  // their places.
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
  out += count_ == 0 ? "\n  {" : ",\n  {";
  for (const RecordField& field : kRideFields) {
    // Compares addresses to find the first field, so the loop must go by reference, not by copy.
    if (&field != &kRideFields.front()) out += ", ";
    out += '"';
    out += field.name;
    out += "\": ";
    if (field.is_text()) {
      text_.clear();
      append_ride_text_utf8(text_, ride.*field.text);
      append_json_string(out, text_);
    } else {
      append_json_number(out, ride.*field.number);
    }
  }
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
