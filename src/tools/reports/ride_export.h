#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/calendar.h"
#include "data/ride_record.h"

namespace velotrak {

enum class ExportFormat { csv, json };

// Writes rides for other tools, one record at a time into the caller's
// buffer, so a file of any size is exported in constant memory: begin(),
// add() for every ride, then finish() (also after a damaged file, so that
// the rides read before the damage form a complete document).
//
// Texts are written in UTF-8: the bytes 128-255 as their code page 437
// characters, the bytes below 128 as they are. Numbers are the shortest
// text that reads back as the same Single.
//
// Then comes iso_date, the ride's date as YYYY-MM-DD when it is one that the
// reports read (6-12-91, 6/12/1991 and the like, in the rider's date order),
// so that other tools need not know the forms riders type: empty in CSV,
// null in JSON otherwise. The export of several files ends each ride with
// file, the data file it stands in (its name as given, in UTF-8).
//
// CSV (RFC 4180): the header
// date,max_speed,odometer,trip_distance,average_speed,total_time,comments,
// iso_date (and file), lines ending in CR LF; texts as append_csv_text
// writes them.
//
// JSON: an array of objects with those eight keys; texts with quote and
// backslash escaped and the bytes below 32 as \u00XX; numbers as JSON
// numbers (negative zero as -0.0, an infinity or NaN, which no data file
// holds, as null).
class RideExport {
 public:
  explicit RideExport(ExportFormat format, bool with_file = false)
      : format_(format), with_file_(with_file) {}

  void begin(std::string& out);
  // A ride, its date read month first.
  void add(std::string& out, const RideRecord& ride);
  // A ride with its date as read (nothing: none) and its file.
  void add(std::string& out, const RideRecord& ride, std::optional<CalendarDate> date,
           std::string_view file = {});
  void finish(std::string& out);

  std::uint64_t count() const { return count_; }

 private:
  void add_csv(std::string& out, const RideRecord& ride, std::optional<CalendarDate> date,
               std::string_view file);
  void add_json(std::string& out, const RideRecord& ride, std::optional<CalendarDate> date,
                std::string_view file);

  ExportFormat format_;
  bool with_file_;
  std::uint64_t count_ = 0;
  std::string text_;  // a text field in UTF-8, reused from ride to ride
};

}  // namespace velotrak
