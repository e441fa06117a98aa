/*
 * Formats the figures of a RideTotals as a text report with tables and a bar chart, as CSV, or as
 * JSON. The three entry points take the overall totals and the period list from it and share small
 * helpers for numbers and missing values. A figure that does not exist, such as the average over a
 * time of 0, becomes "-" in text, an empty field in CSV and null in JSON. Everything is appended
 * to the caller's buffer and nothing is written out here.
 */
#include "tools/reports/stats_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "base/utf8.h"
#include "tools/reports/output_text.h"
#include "tools/reports/ride_date.h"

namespace velotrak {

namespace {

// The room a bar keeps on a terminal too narrow for the rest of its line.
constexpr int kMinBarColumns = 10;
// The width of the labels of the totals block ("Average speed:" and blanks).
constexpr std::size_t kLabelWidth = 16;

std::string two_decimals(double value) {
  std::string text;
  append_two_decimals(text, value);
  return text;
}

std::string two_decimals_or_dash(std::optional<double> value) {
  return value ? two_decimals(*value) : "-";
}

// The highest maximum speed, which a group of no rides does not have.
std::optional<double> max_speed_of(const RideFigures& figures) {
  if (figures.rides == 0) return std::nullopt;
  return static_cast<double>(figures.max_speed);
}

const char* period_title(PeriodKind kind) {
  switch (kind) {
    case PeriodKind::week:
      return "Week";
    case PeriodKind::month:
      return "Month";
    case PeriodKind::year:
      break;
  }
  return "Year";
}

const char* period_noun(PeriodKind kind) {
  switch (kind) {
    case PeriodKind::week:
      return "week";
    case PeriodKind::month:
      return "month";
    case PeriodKind::year:
      break;
  }
  return "year";
}

// The width is counted in bytes. That matches columns here because the padded labels, headings,
// keys and numbers are plain ASCII.
void append_padded_right(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

void append_padded_left(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

// The longest labels in use have 14 characters, which leaves two blanks before the value. A label
// of 16 or more would run into its value. The value comes last and is not padded, so it may hold
// characters of several bytes.
void append_labelled(std::string& out, std::string_view label, std::string_view value) {
  append_padded_right(out, label, kLabelWidth);
  out += value;
  out += '\n';
}

// The order matters: append_printable expects UTF-8, so the stored bytes are converted first. The
// second step keeps control characters in a ride's text from acting on the terminal.
std::string printable_ride_text(std::string_view bytes, bool utf8) {
  std::string converted;
  append_ride_text_utf8(converted, bytes);
  std::string text;
  append_printable(text, converted, utf8);
  return text;
}

// Unlike a ride's text, a name may already be UTF-8, and its valid sequences must survive the
// conversion.
std::string printable_name(std::string_view name, bool utf8) {
  std::string converted;
  append_name_utf8(converted, name);
  std::string text;
  append_printable(text, converted, utf8);
  return text;
}

// The dates of a bounded range: "2026-01-01 to 2026-12-31", "from
// 2026-06-01", "to 2026-05-31".
std::string range_text(const DateRange& range) {
  // The range must have at least one end: the last line reads range.to without a test.
  // append_totals_block calls this after checking bounded().
  if (range.from && range.to) return iso_date_text(*range.from) + " to " + iso_date_text(*range.to);
  if (range.from) return "from " + iso_date_text(*range.from);
  return "to " + iso_date_text(*range.to);
}

std::string optional_date_text(const std::optional<CalendarDate>& date) {
  return date ? iso_date_text(*date) : "-";
}

void append_totals_block(std::string& out, const RideTotals& totals, std::string_view file_name,
                         bool utf8) {
  const RideFigures& all = totals.totals();
  append_labelled(out, "File:", printable_name(file_name, utf8));
  if (totals.range().bounded()) append_labelled(out, "Dates:", range_text(totals.range()));
  append_labelled(out, "Rides:", std::to_string(all.rides));
  // With a range, undated rides are dropped before they are counted, so the line would show 0
  // whatever the file holds.
  if (!totals.range().bounded()) {
    append_labelled(out, "Undated rides:", std::to_string(totals.undated()));
  }
  append_labelled(out, "Distance:", two_decimals(all.distance));
  append_labelled(out, "Time:", two_decimals(all.time));
  append_labelled(out, "Average speed:", two_decimals_or_dash(all.average_speed()));
  append_labelled(out, "Max speed:", two_decimals_or_dash(max_speed_of(all)));
  std::string longest = "-";
  // A stored "6-12-91" is shown as "on 1991-06-12". With an empty date the distance stands alone.
  if (totals.longest()) {
    longest = two_decimals(totals.longest()->distance);
    const std::string& date = totals.longest()->date;
    if (const std::optional<CalendarDate> read = read_ride_date(date)) {
      longest += " on ";
      longest += iso_date_text(*read);
    } else if (!date.empty()) {
      // A date that cannot be read is shown as stored.
      longest += " on ";
      longest += printable_ride_text(date, utf8);
    }
  }
  append_labelled(out, "Longest ride:", longest);
  append_labelled(out, "First date:", optional_date_text(totals.first_date()));
  append_labelled(out, "Last date:", optional_date_text(totals.last_date()));
}

void append_period_table(std::string& out, PeriodKind kind,
                         const std::vector<PeriodFigures>& periods) {
  using Row = std::array<std::string, 6>;
  // All cells are made into text before any is written, because a column's width depends on its
  // longest cell. The heading is a row like the others, so it counts in the widths too.
  std::vector<Row> rows;
  rows.reserve(periods.size() + 1);
  rows.push_back({period_title(kind), "Rides", "Distance", "Time", "Avg speed", "Max speed"});
  for (const PeriodFigures& p : periods) {
    rows.push_back({p.key, std::to_string(p.figures.rides), two_decimals(p.figures.distance),
                    two_decimals(p.figures.time),
                    two_decimals_or_dash(p.figures.average_speed()),
                    two_decimals_or_dash(max_speed_of(p.figures))});
  }
  std::array<std::size_t, 6> widths{};
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (const Row& row : rows) {
    // The period on the left, the figures right-aligned.
    append_padded_right(out, row[0], widths[0]);
    for (std::size_t i = 1; i < row.size(); ++i) {
      out += "  ";
      append_padded_left(out, row[i], widths[i]);
    }
    out += '\n';
  }
}

// A bar of `units` eighths of a column: full blocks, then the block of the
// remaining eighths (U+258F one eighth ... U+2589 seven).
void append_block_bar(std::string& out, long long units) {
  // 20 units give two full blocks and a rest of 4, drawn as U+2590 - 4 = U+258C, the left half
  // block. A rest of 0 must be skipped, since U+2590 itself is a different shape, the right half
  // block.
  for (long long i = 0; i < units / 8; ++i) out += "\u2588";
  const int rest = static_cast<int>(units % 8);
  if (rest > 0) {
    append_utf8(out, 0x2590 - static_cast<char32_t>(rest));
  }
}

// Missing figures leave their field empty but keep the comma, so each row has the six fields of
// the header. The sums are rounded to two decimals, while the maximum is a stored Single and is
// written so that it reads back unchanged. The period needs no quoting: it is a key of digits,
// hyphens and W, or the word "total".
void append_csv_figures(std::string& out, std::string_view period, const RideFigures& figures) {
  out += period;
  out += ',';
  out += std::to_string(figures.rides);
  out += ',';
  append_two_decimals(out, figures.distance);
  out += ',';
  append_two_decimals(out, figures.time);
  out += ',';
  if (const std::optional<double> average = figures.average_speed()) {
    append_two_decimals(out, *average);
  }
  out += ',';
  if (figures.rides > 0) append_shortest(out, figures.max_speed);
  out += "\r\n";
}

void append_json_two_decimals(std::string& out, std::optional<double> value) {
  // append_two_decimals writes "inf" for an infinity, which is not valid JSON.
  if (value && std::isfinite(*value)) {
    append_two_decimals(out, *value);
  } else {
    out += "null";
  }
}

// The figures as JSON members, each after a comma and `separator`.
void append_json_figures(std::string& out, const RideFigures& figures,
                         std::string_view separator) {
  // The comma goes in front, so the caller must have written a member of the object already:
  // "file" for the totals, "period" for an entry of the list.
  const auto member = [&](std::string_view name) {
    out += ',';
    out += separator;
    out += '"';
    out += name;
    out += "\": ";
  };
  member("rides");
  out += std::to_string(figures.rides);
  member("distance");
  append_json_two_decimals(out, figures.distance);
  member("time");
  append_json_two_decimals(out, figures.time);
  member("average_speed");
  append_json_two_decimals(out, figures.average_speed());
  member("max_speed");
  if (figures.rides > 0) {
    append_json_number(out, figures.max_speed);
  } else {
    out += "null";
  }
}

}  // namespace

// Works in two passes: the first makes the distance texts and finds the widest key, the widest
// text and the greatest distance, the second draws the lines. Bars are scaled to the greatest
// distance, which fills the room that is left.
void append_distance_chart(std::string& out, const std::vector<PeriodFigures>& periods,
                           int width, bool utf8) {
  std::size_t key_width = 0;
  std::size_t value_width = 0;
  double greatest = 0.0;
  std::vector<std::string> values;
  values.reserve(periods.size());
  for (const PeriodFigures& p : periods) {
    values.push_back(two_decimals(p.figures.distance));
    key_width = std::max(key_width, p.key.size());
    value_width = std::max(value_width, values.back().size());
    greatest = std::max(greatest, p.figures.distance);
  }
  // The line: key, blank, distance, blank, bar.
  const long long fixed = static_cast<long long>(key_width + 1 + value_width + 1);
  // With key "2026-12" and distance "120.50", fixed is 7 + 1 + 6 + 1 = 15, so a width of 80 leaves
  // 65 columns. A width of 20 would leave 5; the bar still gets 10, and a full line is then wider
  // than asked for.
  const long long columns = std::max<long long>(width - fixed, kMinBarColumns);
  // Block characters can show eighths of a column, so 65 columns make 520 units; with '#' a unit
  // is a whole column.
  const long long full = utf8 ? columns * 8 : columns;

  for (std::size_t i = 0; i < periods.size(); ++i) {
    append_padded_right(out, periods[i].key, key_width);
    out += ' ';
    append_padded_left(out, values[i], value_width);
    const double distance = periods[i].figures.distance;
    // A period with no distance gets no bar and no trailing blank. Past this test greatest is
    // above 0, so the division is sound.
    if (distance > 0.0) {
      double share = distance / greatest;
      // Infinity divided by infinity is NaN, for which every comparison is false. The negated test
      // catches it, where share > 1.0 would let it through to llround.
      if (!(share <= 1.0)) share = 1.0;  // an infinite distance fills the bar
      // At 520 units, a distance of 30 against a greatest of 120 gives 130 units: 16 full blocks
      // and two eighths. The minimum of 1 keeps a very short distance visible when it would round
      // to 0.
      const long long units = std::max(1LL, std::llround(share * static_cast<double>(full)));
      out += ' ';
      if (utf8) {
        append_block_bar(out, units);
      } else {
        out.append(static_cast<std::size_t>(units), '#');
      }
    }
    out += '\n';
  }
}

void append_stats_text(std::string& out, const RideTotals& totals, std::string_view file_name,
                       int width, bool utf8) {
  append_totals_block(out, totals, file_name, utf8);
  const std::vector<PeriodFigures> periods = totals.periods();
  out += '\n';
  // The list can be empty although rides were counted, when none of them has a readable date. A
  // range with both ends in order lists its periods even without rides, so it gets a table of
  // zeros instead of this message.
  if (periods.empty()) {
    out += totals.range().bounded() ? "No rides in these dates.\n" : "No dated rides.\n";
    return;
  }
  append_period_table(out, totals.by(), periods);
  out += '\n';
  out += "Distance per ";
  out += period_noun(totals.by());
  out += '\n';
  append_distance_chart(out, periods, width, utf8);
}

void append_stats_csv(std::string& out, const RideTotals& totals) {
  out += "period,rides,distance,time,average_speed,max_speed\r\n";
  for (const PeriodFigures& p : totals.periods()) append_csv_figures(out, p.key, p.figures);
  // The total comes from all counted rides and not from the rows above. Without a range it
  // includes undated rides, so it can be greater than the sum of the periods.
  append_csv_figures(out, "total", totals.totals());
}

// Builds the object by hand, so each part has to bring its own comma. The totals stand as members
// of the outer object, one to a line, while each period is an object on a single line; the
// separator passed to append_json_figures makes the difference.
void append_stats_json(std::string& out, const RideTotals& totals, std::string_view file_name) {
  std::string name;
  append_name_utf8(name, file_name);
  out += "{\n  \"file\": ";
  append_json_string(out, name);
  const DateRange& range = totals.range();
  // An open end has no key at all, rather than a null. In the same way "undated" appears when
  // there is no range.
  if (range.from) {
    out += ",\n  \"from\": ";
    append_json_string(out, iso_date_text(*range.from));
  }
  if (range.to) {
    out += ",\n  \"to\": ";
    append_json_string(out, iso_date_text(*range.to));
  }
  append_json_figures(out, totals.totals(), "\n  ");
  if (!range.bounded()) {
    out += ",\n  \"undated\": ";
    out += std::to_string(totals.undated());
  }
  out += ",\n  \"periods\": [";
  const std::vector<PeriodFigures> periods = totals.periods();
  for (std::size_t i = 0; i < periods.size(); ++i) {
    out += i == 0 ? "\n    {\"period\": " : ",\n    {\"period\": ";
    append_json_string(out, periods[i].key);
    append_json_figures(out, periods[i].figures, " ");
    out += '}';
  }
  // An empty list closes directly as "[]"; otherwise the bracket goes on a new line below the last
  // period.
  out += periods.empty() ? "]\n}\n" : "\n  ]\n}\n";
}

}  // namespace velotrak
