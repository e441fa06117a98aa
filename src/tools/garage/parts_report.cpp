/*
 * Turns computed wear into the text and the JSON of a parts listing, and into the phrases for a
 * part that is due. Both listings are appended to a string the caller owns, bike by bike and part
 * by part. The text side collects rows of cells first, because append_table must see a whole table
 * to size its columns; the JSON side writes as it goes. Distances are labelled here but not
 * converted, so they must come in the rider's units.
 */
#include "tools/garage/parts_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "tools/reports/figure_text.h"
#include "tools/reports/output_text.h"
#include "tools/reports/stats_report.h"

namespace velotrak {

namespace {

bool is_distance(IntervalUnit unit) { return unit == IntervalUnit::km || unit == IntervalUnit::mi; }

std::string distance_whole(double distance, Units units) {
  return grouped_whole(distance) + " " + std::string(distance_unit(units));
}

// The singular is chosen from the rounded text, not from the value: 1.4 gives "1 day", 1.6 gives
// "2 days".
std::string days_text(double days) {
  const std::string number = grouped_whole(days);
  return number + (number == "1" ? " day" : " days");
}

// no_interval is ruled out first because the next step dereferences the interval, so any other
// state must come with one set. left() is negated for an overrun part: -120 km left reads "over by
// 120 km".
std::string state_text(const PartWear& wear, Units units) {
  if (wear.state == PartState::no_interval) return "";
  const IntervalUnit unit = wear.current.every->unit;
  if (wear.state == PartState::over)
    return "over by " + wear_measure_text(-wear.left(), unit, units);
  const std::string left = wear_measure_text(wear.left(), unit, units) + " left";
  return wear.state == PartState::due ? "due, " + left : left;
}

std::string shown(std::string_view text, bool utf8) {
  std::string valid, out;
  append_name_utf8(valid, text);
  append_printable(out, valid, utf8);
  return out;
}

// A table's rows, each cell padded to its column's width (the columns in
// `right` to the right); the last column is not padded.
using Row = std::vector<std::string>;
void append_table(std::string& out, const std::vector<Row>& rows, std::string_view indent,
                  const std::vector<bool>& right) {
  // Widths count bytes, not characters. Callers keep the free text `what` in the last,
  // left-aligned column, which gets no padding, so its length moves nothing. A row may not have
  // more cells than `right` has entries.
  std::vector<std::size_t> widths(right.size(), 0);
  for (const Row& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  for (const Row& row : rows) {
    std::string line(indent);
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += "  ";
      const std::size_t pad = widths[c] - row[c].size();
      if (right[c]) line.append(pad, ' ');
      line += row[c];
      if (!right[c] && c + 1 < row.size()) line.append(pad, ' ');
    }
    while (line.ends_with(' ')) line.pop_back();
    out += line;
    out += '\n';
  }
}

// The seven cells must keep the order of the header row and of the alignment flags in append_bike.
Row part_row(const PartWear& wear, Units units, bool utf8) {
  const PartSpan& span = wear.current;
  return {wear.part,
          iso_date_text(span.since),
          distance_whole(span.distance, units),
          hours_minutes(span.hours),
          span.every ? interval_text(*span.every) : "",
          state_text(wear, units),
          shown(span.what, utf8)};
}

std::string plural(std::string_view part) {
  std::string text(part);
  return text.ends_with('s') ? text : text + "s";
}

// Called only when there are earlier spans to average. Each of them must have its end date, since
// `until` is dereferenced for the table.
void append_earlier(std::string& out, const PartWear& wear, Units units, bool utf8) {
  const bool service = wear.part == kServicePart;
  out += "  " + plural(wear.part) + ": " + std::to_string(wear.earlier.size()) +
         (service ? " before" : " replaced") + ", " + distance_whole(wear.average_distance, units) +
         " on average\n";
  std::vector<Row> rows;
  for (const PartSpan& span : wear.earlier) {
    rows.push_back({iso_date_text(span.since) + " to " + iso_date_text(*span.until),
                    distance_whole(span.distance, units), hours_minutes(span.hours),
                    days_text(static_cast<double>(span.days)), shown(span.what, utf8)});
  }
  append_table(out, rows, "    ", {false, true, true, true, false});
}

void append_bike(std::string& out, const BikeWear& bike, Units units, bool utf8) {
  out += shown(bike.bike, utf8) + ": ";
  if (bike.rides == 0) {
    out += "no rides";
  } else {
    out += grouped_whole(static_cast<double>(bike.rides)) +
           (bike.rides == 1 ? " ride, " : " rides, ") + distance_whole(bike.distance, units);
  }
  if (bike.undated > 0) {
    out += ", " + std::to_string(bike.undated) + " without a date read, in no part";
  }
  out += '\n';
  std::vector<Row> rows = {{"part", "since", "distance", "time", "interval", "state", "what"}};
  for (const PartWear& wear : bike.parts) rows.push_back(part_row(wear, units, utf8));
  append_table(out, rows, "  ", {false, false, true, true, false, false, false});
  for (const PartWear& wear : bike.parts) {
    if (!wear.earlier.empty()) append_earlier(out, wear, units, utf8);
  }
}

// Rounds to two decimals, then writes the shortest digits that give the value back: 12.346 becomes
// 12.35. A small negative such as -0.004 rounds to negative zero, which is replaced so that no
// "-0" is written. to_chars ignores the locale, so the decimal sign stays a point.
void append_number(std::string& out, double value) {
  const double rounded = std::round(value * 100) / 100;
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded);
  out.append(text, error == std::errc() ? end : text);
}

void append_string(std::string& out, std::string_view text) {
  std::string valid;
  append_name_utf8(valid, text);
  append_json_string(out, valid);
}

// Writes members without enclosing braces, so that the current span can share an object with the
// part's name and interval; append_json_part puts braces around each earlier span.
void append_json_span(std::string& out, const PartSpan& span) {
  out += "\"what\": ";
  append_string(out, span.what);
  out += ", \"since\": \"" + iso_date_text(span.since) + "\"";
  if (span.until) out += ", \"until\": \"" + iso_date_text(*span.until) + "\"";
  out += ", \"line\": " + std::to_string(span.line) + ", \"rides\": " + std::to_string(span.rides);
  out += ", \"distance\": ";
  append_number(out, span.distance);
  out += ", \"hours\": ";
  append_number(out, span.hours);
  out += ", \"days\": " + std::to_string(span.days);
}

// Continues an object already begun, hence the leading commas. Without an interval, `used`,
// `limit` and `left` are left out rather than written as null.
void append_json_interval(std::string& out, const PartWear& wear) {
  const std::optional<ServiceInterval>& every = wear.current.every;
  if (!every) {
    out += ", \"every\": null, \"state\": null";
    return;
  }
  out += ", \"every\": {\"amount\": ";
  append_number(out, every->amount);
  out += ", \"unit\": \"" + std::string(interval_unit_text(every->unit)) + "\"}";
  out += ", \"state\": \"" + std::string(part_state_text(wear.state)) + "\", \"used\": ";
  append_number(out, wear.used);
  out += ", \"limit\": ";
  append_number(out, wear.limit);
  out += ", \"left\": ";
  append_number(out, wear.left());
  if (wear.due_date) out += ", \"due_date\": \"" + iso_date_text(*wear.due_date) + "\"";
}

void append_json_part(std::string& out, const PartWear& wear) {
  out += "\n        {\"part\": ";
  append_string(out, wear.part);
  out += ", ";
  append_json_span(out, wear.current);
  append_json_interval(out, wear);
  out += ",\n         \"earlier\": [";
  for (std::size_t i = 0; i < wear.earlier.size(); ++i) {
    out += i == 0 ? "{" : ", {";
    append_json_span(out, wear.earlier[i]);
    out += "}";
  }
  out += "], \"average\": ";
  // Both ways out must close the part's object: one brace after null, two after the figures, where
  // the first closes the average.
  if (wear.earlier.empty()) {
    out += "null}";
    return;
  }
  out += "{\"distance\": ";
  append_number(out, wear.average_distance);
  out += ", \"hours\": ";
  append_number(out, wear.average_hours);
  out += ", \"days\": ";
  append_number(out, wear.average_days);
  out += "}}";
}

void append_json_bike(std::string& out, const BikeWear& bike) {
  out += "\n    {\"bike\": ";
  append_string(out, bike.bike);
  out += ", \"rides\": " + std::to_string(bike.rides) + ", \"distance\": ";
  append_number(out, bike.distance);
  out += ", \"undated\": " + std::to_string(bike.undated) + ",\n     \"parts\": [";
  for (std::size_t i = 0; i < bike.parts.size(); ++i) {
    if (i > 0) out += ',';
    append_json_part(out, bike.parts[i]);
  }
  out += "]}";
}

}  // namespace

// Rounds first, so that the sign fits the printed number: -0.4 gives "0", not "-0". A comma goes
// before a digit when the count of digits from it to the end is a multiple of three: in 3120 that
// holds at index 1, giving "3,120". The buffer has room for the largest finite double, 309 digits
// in fixed form.
std::string grouped_whole(double value) {
  const double rounded = std::round(value);
  const bool negative = rounded < 0;
  char text[400];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, std::fabs(rounded), std::chars_format::fixed, 0);
  const std::string digits(text, error == std::errc() ? end : text);
  std::string out = negative ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A distance is labelled by `units`, not by the interval's own `unit`, so `value` must already be
// in the rider's units even when the interval was set in the other. What is neither distance nor
// hours is taken as days.
std::string wear_measure_text(double value, IntervalUnit unit, Units units) {
  if (is_distance(unit)) return distance_whole(value, units);
  if (unit == IntervalUnit::hours) return hours_minutes(value);
  return days_text(value);
}

std::string part_due_text(const PartWear& wear, Units units) {
  const PartSpan& span = wear.current;
  const std::string since = "since " + iso_date_text(span.since);
  if (!span.every) return since;
  const IntervalUnit unit = span.every->unit;
  if (wear.due_date) return since + ", due on " + iso_date_text(*wear.due_date);
  return wear_measure_text(wear.used, unit, units) + " " + since + ", due at " +
         wear_measure_text(wear.limit, unit, units);
}

void append_parts_text(std::string& out, const PartsHead& head, const std::vector<BikeWear>& bikes,
                       bool utf8) {
  out += head.selection + "\n";
  if (bikes.empty()) {
    out += "no parts in " + shown(head.garage, utf8) + "\n";
    return;
  }
  out += "parts of " + shown(head.garage, utf8) + " on " + iso_date_text(head.today) + "\n";
  for (const BikeWear& bike : bikes) {
    out += '\n';
    append_bike(out, bike, head.units, utf8);
  }
}

// The rides are described from `selection` here, not from the line in head.selection that the text
// uses. Commas between bikes are added here, as append_json_bike writes none around its object.
void append_parts_json(std::string& out, const PartsHead& head, const RideSelection& selection,
                       const std::vector<BikeWear>& bikes) {
  out += "{\n";
  append_json_selection(out, selection);
  out += ",\n  \"garage\": ";
  append_string(out, head.garage);
  out += ",\n  \"today\": \"" + iso_date_text(head.today) + "\"";
  out += ",\n  \"units\": {\"distance\": \"" + std::string(distance_unit(head.units)) +
         "\", \"time\": \"h\"}";
  out += ",\n  \"bikes\": [";
  for (std::size_t i = 0; i < bikes.size(); ++i) {
    if (i > 0) out += ',';
    append_json_bike(out, bikes[i]);
  }
  out += "]\n}\n";
}

}  // namespace velotrak
