/*
 * Writes finished riding records as an aligned table for reading or as one JSON object for
 * programs. Both forms walk the same two lists, record_lines and streak_lines, which pair each
 * label and JSON name with a pointer into the caller's RideRecords. The order of those lists is
 * therefore the order of the output in both. The Eddington numbers follow in the rider's unit
 * first and the other unit second, and the minimum distance for the fastest average comes last.
 */
#include "tools/reports/records_report.h"

#include <cmath>
#include <optional>
#include <vector>

#include "tools/reports/figure_text.h"
#include "tools/reports/output_text.h"
#include "tools/reports/stats_report.h"
#include "tools/reports/text_table.h"

namespace velotrak {

namespace {

// What a record's figure is, for its text.
enum class Figure { distance, time, speed, climb };

// How the date of a record is shown: a ride's or a day's date, a week's
// first day, a month, a year.
enum class Span { day, week, month, year };

// One row of the table and one member of the JSON object. `record` points into the RideRecords
// given to record_lines, so a line must not outlive it.
struct RecordLine {
  std::string_view label;
  std::string_view json_name;
  const std::optional<LogRecord>* record;
  Figure figure;
  Span span;
  bool period = false;  // a day or longer: its place is the period's longest ride
};

std::string figure_text(double value, Figure figure, Units units) {
  switch (figure) {
    case Figure::distance:
      return distance_text(value, units);
    case Figure::time:
      return hours_minutes(value);
    case Figure::speed:
      return speed_text(value, units);
    case Figure::climb:
      // Climbing leaves the switch and is handled after it, so the function returns on each path
      // while the switch still names all the figures.
      break;
  }
  return climb_text(value, units);
}

// Cuts the ISO date to what the period needs: 2027-05-03 stays whole for a day, becomes "week of
// 2027-05-03" for a week, "2027-05" for a month and "2027" for a year. For the longer periods the
// date is the period's first day.
std::string span_text(const std::optional<CalendarDate>& date, Span span) {
  if (!date) return "undated";
  const std::string iso = iso_date_text(*date);
  switch (span) {
    case Span::day:
      return iso;
    case Span::week:
      return "week of " + iso;
    case Span::month:
      return iso.substr(0, 7);
    case Span::year:
      break;
  }
  return iso.substr(0, 4);
}

// The FILE:LINE form; only the file name needs making printable.
std::string place_text(const RidePlace& place, bool utf8) {
  return printable_name(place.file, utf8) + ":" + std::to_string(place.line);
}

// A new record needs one entry here to appear in both outputs. The JSON names are keys that other
// programs read, so changing one changes the format; the labels are for the table alone.
std::vector<RecordLine> record_lines(const RideRecords& r) {
  return {
      {"Longest ride", "longest_ride", &r.longest_ride, Figure::distance, Span::day},
      {"Longest in time", "longest_time", &r.longest_time, Figure::time, Span::day},
      {"Fastest average", "fastest_average", &r.fastest_average, Figure::speed, Span::day},
      {"Highest max speed", "highest_max_speed", &r.highest_max_speed, Figure::speed, Span::day},
      {"Most climbing", "most_climbing", &r.most_climbing, Figure::climb, Span::day},
      {"Biggest day", "biggest_day", &r.biggest_day, Figure::distance, Span::day, true},
      {"Biggest week", "biggest_week", &r.biggest_week, Figure::distance, Span::week, true},
      {"Biggest month", "biggest_month", &r.biggest_month, Figure::distance, Span::month, true},
      {"Biggest year", "biggest_year", &r.biggest_year, Figure::distance, Span::year, true},
  };
}

// Like RecordLine, this only points into the records. `weeks` chooses the word in the table; in
// JSON the name alone tells days from weeks.
struct StreakLine {
  std::string_view label;
  std::string_view json_name;
  const RideStreak* streak;
  bool weeks;
};

std::vector<StreakLine> streak_lines(const RideRecords& r) {
  return {{"Longest day streak", "longest_days", &r.longest_day_streak, false},
          {"Current day streak", "current_days", &r.current_day_streak, false},
          {"Longest week streak", "longest_weeks", &r.longest_week_streak, true},
          {"Current week streak", "current_weeks", &r.current_week_streak, true}};
}

// Only 1 takes the singular, so a streak that is not going on reads "0 days".
std::string count_text(int count, bool weeks) {
  return std::to_string(count) +
         (weeks ? (count == 1 ? " week" : " weeks") : (count == 1 ? " day" : " days"));
}

// "62 km; 2 more days of at least 63 km make it 63"
std::string eddington_text(const EddingtonNumber& number, Units units) {
  const std::string unit(distance_unit(units));
  const std::string next = std::to_string(number.number + 1);
  // The singular changes the noun and the verb together: "1 more day of at least 63 km makes it
  // 63".
  const bool one = number.days_for_next == 1;
  return std::to_string(number.number) + " " + unit + "; " + std::to_string(number.days_for_next) +
         (one ? " more day" : " more days") + " of at least " + next + " " + unit +
         (one ? " makes it " : " make it ") + next;
}

}  // namespace

void append_records_text(std::string& out, const RideRecords& records, std::string_view head,
                         Units units, bool utf8) {
  out += head;
  out += "\n\n";
  std::vector<TableRow> rows{{"Record", "Figure", "Date", "Ride"}};
  for (const RecordLine& line : record_lines(records)) {
    const std::optional<LogRecord>& record = *line.record;
    if (!record) {
      // A record that no ride holds keeps its row, so the table has the same rows for any log.
      rows.push_back({std::string(line.label), "-", "", ""});
      continue;
    }
    rows.push_back({std::string(line.label), figure_text(record->value, line.figure, units),
                    span_text(record->date, line.span), place_text(record->place, utf8)});
  }
  for (const StreakLine& line : streak_lines(records)) {
    const RideStreak& streak = *line.streak;
    // A streak of length 0 has no dates or ride to show, so `first`, `last` and `place` are not
    // read.
    if (streak.length == 0) {
      rows.push_back({std::string(line.label), count_text(0, line.weeks), "", ""});
      continue;
    }
    const std::string dates = iso_date_text(streak.first) + " to " + iso_date_text(streak.last);
    rows.push_back({std::string(line.label), count_text(streak.length, line.weeks),
                    streak.length == 1 ? iso_date_text(streak.first) : dates,
                    place_text(streak.place, utf8)});
  }
  append_table(out, rows);
  out += "\n";
  // The unit the rider does not use, for the second Eddington number.
  const Units other = units == Units::km ? Units::mi : Units::km;
  out += "Eddington number: " + eddington_text(records.eddington, units) + "\n";
  // The blanks are as wide as the label above, so the two numbers stand under each other.
  out += "                  " + eddington_text(records.eddington_other, other) + "\n";
  out += "Ride: the record's ride; of the biggest day, week, month and year, its longest ride\n";
  out += "Fastest average of the rides of at least " +
         distance_text(fastest_average_minimum(units), units) + "\n";
}

namespace {

// JSON has no notation for an infinity or NaN, so these become null.
void append_json_value(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  append_two_decimals(out, value);
}

// Starts with a comma, so it must follow another member of an open object; it neither opens nor
// closes one.
void append_json_place(std::string& out, const RidePlace& place) {
  out += ", \"file\": ";
  // The name is first turned into UTF-8 and then escaped. It is not made printable as in the
  // table, so a program gets the name itself.
  std::string name;
  append_name_utf8(name, place.file);
  append_json_string(out, name);
  out += ", \"line\": " + std::to_string(place.line);
}

void append_json_record(std::string& out, const RecordLine& line, Units units) {
  const std::optional<LogRecord>& record = *line.record;
  if (!record) {
    out += "null";
    return;
  }
  out += "{\"value\": ";
  append_json_value(
      out, line.figure == Figure::climb ? climb_in_units(record->value, units) : record->value);
  out += ", \"date\": ";
  if (record->date) {
    append_json_string(out, iso_date_text(*record->date));
  } else {
    // An undated ride can hold a record, so the date may be null while the value and place are
    // given.
    out += "null";
  }
  append_json_place(out, record->place);
  // A record of one ride names that ride; one of a day or longer names the
  // period's longest ride.
  out += ", \"place_of\": ";
  append_json_string(out, line.period ? "longest_ride" : "ride");
  out += "}";
}

void append_json_streak(std::string& out, const RideStreak& streak) {
  out += "{\"length\": " + std::to_string(streak.length);
  // With length 0 the object is just {"length": 0}; readers must look at the length before they
  // ask for the dates or the place.
  if (streak.length > 0) {
    out += ", \"from\": ";
    append_json_string(out, iso_date_text(streak.first));
    out += ", \"to\": ";
    append_json_string(out, iso_date_text(streak.last));
    append_json_place(out, streak.place);
  }
  out += "}";
}

void append_json_eddington(std::string& out, const EddingtonNumber& number) {
  out += "{\"number\": " + std::to_string(number.number) +
         ", \"days_for_next\": " + std::to_string(number.days_for_next) + "}";
}

}  // namespace

void append_records_json(std::string& out, const RideRecords& records,
                         const RideSelection& selection, Units units) {
  out += "{\n";
  // Writes the first members without a comma after them, which is why the next piece begins with
  // one.
  append_json_head(out, selection, units);
  out += ",\n  \"rides\": " + std::to_string(records.rides);
  out += ",\n  \"records\": {";
  // The first member gets only the line break and later ones a comma before it, so no comma is
  // left before the closing brace. The streaks below start afresh in the same way.
  const char* separator = "\n    ";
  for (const RecordLine& line : record_lines(records)) {
    out += separator;
    separator = ",\n    ";
    append_json_string(out, line.json_name);
    out += ": ";
    append_json_record(out, line, units);
  }
  out += "\n  },\n  \"streaks\": {";
  separator = "\n    ";
  for (const StreakLine& line : streak_lines(records)) {
    out += separator;
    separator = ",\n    ";
    append_json_string(out, line.json_name);
    out += ": ";
    append_json_streak(out, *line.streak);
  }
  // The unit names are the keys, so a program can look up either unit without knowing which one
  // the rider uses; only their order follows the setting.
  const Units other = units == Units::km ? Units::mi : Units::km;
  out += "\n  },\n  \"eddington\": {\"";
  out += distance_unit(units);
  out += "\": ";
  append_json_eddington(out, records.eddington);
  out += ", \"";
  out += distance_unit(other);
  out += "\": ";
  append_json_eddington(out, records.eddington_other);
  out += "},\n  \"fastest_average_minimum\": ";
  // Given in the rider's unit, as the limit that the fastest average was chosen with.
  append_json_value(out, fastest_average_minimum(units));
  out += "\n}\n";
}

}  // namespace velotrak
