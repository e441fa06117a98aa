#pragma once

#include <cstdint>
#include <string>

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
// Last comes iso_date, the ride's date as YYYY-MM-DD when it is one that the
// reports read (6-12-91, 6/12/1991 and the like), so that other tools need
// not know the forms riders type: empty in CSV, null in JSON otherwise.
//
// CSV (RFC 4180): the header
// date,max_speed,odometer,trip_distance,average_speed,total_time,comments,
// iso_date, lines ending in CR LF. A text is quoted, with its quotes doubled, when it
// holds a comma, quote, CR or LF, and also when it begins or ends with a
// blank or tab, which many CSV readers would otherwise trim.
//
// JSON: an array of objects with those eight keys; texts with quote and
// backslash escaped and the bytes below 32 as \u00XX; numbers as JSON
// numbers (negative zero as -0.0, an infinity or NaN, which no data file
// holds, as null).
class RideExport {
 public:
  explicit RideExport(ExportFormat format) : format_(format) {}

  void begin(std::string& out);
  void add(std::string& out, const RideRecord& ride);
  void finish(std::string& out);

  std::uint64_t count() const { return count_; }

 private:
  void add_csv(std::string& out, const RideRecord& ride);
  void add_json(std::string& out, const RideRecord& ride);

  ExportFormat format_;
  std::uint64_t count_ = 0;
  std::string text_;  // a text field in UTF-8, reused from ride to ride
};

}  // namespace velotrak
