/*
 * Turns ride totals into text, CSV or JSON, appended to the caller's string. The table cells, the
 * CSV fields and the JSON members hold the same six figures in the same order, so a figure added
 * to one belongs in the others, in figure_titles and in the CSV header as well. A missing figure
 * travels as an empty optional or a count of 0 until each form writes it in its own way: a dash,
 * an empty field or null. The text report goes from the totals to the table and then the chart,
 * and stops after the totals when there is no period to show.
 */
#include "tools/reports/stats_report.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/utf8.h"
#include "tools/reports/figure_text.h"
#include "tools/reports/output_text.h"
#include "tools/reports/ride_date.h"
#include "tools/reports/text_table.h"

namespace velotrak {

namespace {

// The room a bar keeps on a terminal too narrow for the rest of its line.
constexpr int kMinBarColumns = 10;

// The dash stands for a missing speed only; a speed of 0 is still written as a speed.
std::string speed_or_dash(std::optional<double> speed, Units units) {
  return speed ? speed_text(*speed, units) : "-";
}

// The highest maximum speed, which a group of no rides does not have.
std::optional<double> max_speed_of(const RideFigures& figures) {
  if (figures.rides == 0) return std::nullopt;
  // Widened for the text alone: CSV and JSON pass max_speed itself to their number writers, so
  // that the shortest text is that of the stored value.
  return static_cast<double>(figures.max_speed);
}

// The climbing of the rides that tell it; nothing when none does.
std::optional<double> climb_of(const RideFigures& figures) {
  // The count decides, not the sum: rides that tell a climb of 0 give 0, not nothing.
  if (figures.climbed == 0) return std::nullopt;
  return figures.climb_m;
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

// The bytes become UTF-8 first, since append_printable is given the converted text. printable_name
// takes the same two steps with the converter for names.
std::string printable_ride_text(std::string_view bytes, bool utf8) {
  std::string converted;
  append_ride_text_utf8(converted, bytes);
  std::string text;
  append_printable(text, converted, utf8);
  return text;
}

std::string optional_date_text(const std::optional<CalendarDate>& date) {
  return date ? iso_date_text(*date) : "-";
}

// A longest ride whose stored date is empty shows its distance alone, without " on ".
std::string longest_text(const RideTotals& totals, const TextForm& form) {
  if (!totals.longest()) return "-";
  const LongestRide& longest = *totals.longest();
  std::string text = distance_text(static_cast<double>(longest.distance), form.units);
  if (longest.read_date) {
    text += " on " + iso_date_text(*longest.read_date);
  } else if (!longest.date.empty()) {
    // A date that cannot be read is shown as stored.
    text += " on " + printable_ride_text(longest.date, form.utf8);
  }
  return text;
}

void append_totals_block(std::string& out, const RideTotals& totals, const TextForm& form) {
  const RideFigures& all = totals.totals();
  // The undated rides are counted only without a range, since a ride without a date cannot be
  // placed inside one.
  if (!totals.range().bounded()) {
    append_labelled(out, "Undated rides:", std::to_string(totals.undated()));
  }
  append_labelled(out, "Distance:", distance_text(all.distance, form.units));
  append_labelled(out, "Time:", hours_minutes(all.time));
  append_labelled(out, "Average speed:", speed_or_dash(all.average_speed(), form.units));
  append_labelled(out, "Max speed:", speed_or_dash(max_speed_of(all), form.units));
  const std::optional<double> climb = climb_of(all);
  append_labelled(out, "Climb:", climb ? climb_text(*climb, form.units) : "-");
  append_labelled(out, "Longest ride:", longest_text(totals, form));
  append_labelled(out, "First date:", optional_date_text(totals.first_date()));
  append_labelled(out, "Last date:", optional_date_text(totals.last_date()));
}

void append_period_table(std::string& out, PeriodKind kind,
                         const std::vector<PeriodFigures>& periods, Units units) {
  std::vector<TableRow> rows;
  // Room for the title row and one row per period; each row reference below is used only before
  // the next emplace_back.
  rows.reserve(periods.size() + 1);
  TableRow& titles = rows.emplace_back(TableRow{period_title(kind)});
  for (std::string& title : figure_titles()) titles.push_back(std::move(title));
  for (const PeriodFigures& p : periods) {
    TableRow& row = rows.emplace_back(TableRow{p.key});
    for (std::string& cell : figure_cells(p.figures, units)) row.push_back(std::move(cell));
  }
  append_table(out, rows);
}

// A bar of `units` eighths of a column: full blocks, then the block of the
// remaining eighths (U+258F one eighth ... U+2589 seven).
void append_block_bar(std::string& out, long long units) {
  for (long long i = 0; i < units / 8; ++i) out += "\u2588";
  // 19 eighths make 19 / 8 = 2 full blocks and a rest of 3, drawn as U+2590 - 3 = U+258D. A rest
  // of 0 must add nothing, as U+2590 itself is no left-hand block.
  const int rest = static_cast<int>(units % 8);
  if (rest > 0) {
    append_utf8(out, 0x2590 - static_cast<char32_t>(rest));
  }
}

void append_json_two_decimals(std::string& out, std::optional<double> value) {
  // JSON has no number for infinity or NaN, so these become null like a missing value.
  if (value && std::isfinite(*value)) {
    append_two_decimals(out, *value);
  } else {
    out += "null";
  }
}

// Climbing in whole units of height.
void append_whole(std::string& out, double value) {
  // Nothing is written for a value that is not finite, which llround could not turn into a
  // meaningful integer. That leaves a CSV field empty; the JSON writer tests the value beforehand
  // because it needs null there.
  if (std::isfinite(value)) out += std::to_string(std::llround(value));
}

void append_json_names(std::string& out, const std::vector<std::string>& names) {
  out += '[';
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    std::string name;
    // Quoted only after the conversion, so that the JSON string holds UTF-8 whatever bytes the
    // name has. An empty list gives [].
    append_name_utf8(name, names[i]);
    append_json_string(out, name);
  }
  out += ']';
}

}  // namespace

std::string printable_name(std::string_view name, bool utf8) {
  std::string converted;
  append_name_utf8(converted, name);
  std::string text;
  append_printable(text, converted, utf8);
  return text;
}

std::vector<std::string> figure_titles() {
  return {"Rides", "Distance", "Time", "Avg speed", "Max speed", "Climb"};
}

std::vector<std::string> figure_cells(const RideFigures& figures, Units units) {
  const std::optional<double> climb = climb_of(figures);
  return {std::to_string(figures.rides),
          distance_text(figures.distance, units),
          hours_minutes(figures.time),
          speed_or_dash(figures.average_speed(), units),
          speed_or_dash(max_speed_of(figures), units),
          climb ? climb_text(*climb, units) : "-"};
}

void append_distance_chart(std::string& out, const std::vector<PeriodFigures>& rows,
                           const TextForm& form) {
  // The first pass measures every row before a line is written, because the bars share one
  // starting column and one scale.
  std::size_t key_width = 0;
  std::size_t value_width = 0;
  double greatest = 0.0;
  std::vector<std::string> values;
  values.reserve(rows.size());
  for (const PeriodFigures& p : rows) {
    values.push_back(distance_text(p.figures.distance, form.units));
    key_width = std::max(key_width, text_columns(p.key));
    value_width = std::max(value_width, values.back().size());
    greatest = std::max(greatest, p.figures.distance);
  }
  // The line: key, blank, distance, blank, bar.
  const long long fixed = static_cast<long long>(key_width + 1 + value_width + 1);
  // With a width of 80, keys of 7 columns and distances of 10, fixed is 19 and the bar gets 61
  // columns, or 488 eighths in UTF-8. Both sides are signed, so a terminal narrower than fixed
  // gives a negative number here, which the minimum replaces, and not a huge unsigned one.
  const long long columns = std::max<long long>(form.width - fixed, kMinBarColumns);
  const long long full = form.utf8 ? columns * 8 : columns;

  for (std::size_t i = 0; i < rows.size(); ++i) {
    append_padded_right(out, rows[i].key, key_width);
    out += ' ';
    append_padded_left(out, values[i], value_width);
    const double distance = rows[i].figures.distance;
    // Also guards the division: a positive distance means that greatest is positive too. Zero,
    // negative and NaN distances get no bar.
    if (distance > 0.0) {
      double share = distance / greatest;
      // Infinity over infinity is NaN, which fails every comparison; the negated test catches it
      // where share > 1.0 would not.
      if (!(share <= 1.0)) share = 1.0;  // an infinite distance fills the bar
      // A distance of 1 beside a greatest of 1000 gives 0.488 of 488 eighths, which rounds to 0
      // and is raised to one mark.
      const long long units = std::max(1LL, std::llround(share * static_cast<double>(full)));
      out += ' ';
      if (form.utf8) {
        append_block_bar(out, units);
      } else {
        out.append(static_cast<std::size_t>(units), '#');
      }
    }
    out += '\n';
  }
}

void append_stats_text(std::string& out, const RideTotals& totals, std::string_view head,
                       const TextForm& form) {
  out += printable_name(head, form.utf8);
  out += "\n\n";
  append_totals_block(out, totals, form);
  const std::vector<PeriodFigures> periods = totals.periods();
  out += '\n';
  // The report ends here without periods, so neither a table of bare titles nor an empty chart
  // follows the totals.
  if (periods.empty()) {
    out += totals.range().bounded() ? "No rides in these dates.\n" : "No dated rides.\n";
    return;
  }
  append_period_table(out, totals.by(), periods, form.units);
  out += '\n';
  out += "Distance per ";
  out += period_noun(totals.by());
  out += '\n';
  append_distance_chart(out, periods, form);
}

void append_csv_figures(std::string& out, const RideFigures& figures, Units units) {
  // Each comma is written whether or not a figure follows it, which keeps the columns in place: a
  // group of no rides gives ",0,0.00,0.00,,,".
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
  out += ',';
  if (const std::optional<double> climb = climb_of(figures)) {
    // Only the climbing needs the units: it is summed in metres, while distance and speeds are
    // already in the log's units.
    append_whole(out, climb_in_units(*climb, units));
  }
}

void append_stats_csv(std::string& out, const RideTotals& totals, Units units) {
  out += "period,rides,distance,time,average_speed,max_speed,climb\r\n";
  for (const PeriodFigures& p : totals.periods()) {
    out += p.key;
    append_csv_figures(out, p.figures, units);
    out += "\r\n";
  }
  // Taken from the totals themselves and not added up from the lines above, so the line is there
  // even when no period is.
  out += "total";
  append_csv_figures(out, totals.totals(), units);
  out += "\r\n";
}

void append_json_figures(std::string& out, const RideFigures& figures, Units units,
                         std::string_view separator) {
  // The comma comes first, so a member must already stand before the call. The separator sets the
  // layout: "\n  " gives each member its own line, " " keeps a period's members on one.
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
  member("climb");
  const std::optional<double> climb = climb_of(figures);
  // append_whole would write nothing for an infinite climb and leave the member without a value,
  // which is not valid JSON.
  if (climb && std::isfinite(*climb)) {
    append_whole(out, climb_in_units(*climb, units));
  } else {
    out += "null";
  }
}

void append_json_selection(std::string& out, const RideSelection& selection) {
  // No comma before the first member, so this has to follow the opening brace directly.
  out += "  \"files\": ";
  append_json_names(out, selection.files);
  out += ",\n  \"with_tags\": ";
  append_json_names(out, selection.with_tags);
  out += ",\n  \"without_tags\": ";
  append_json_names(out, selection.without_tags);
}

void append_json_head(std::string& out, const RideSelection& selection, Units units) {
  append_json_selection(out, selection);
  // Only the ends that were asked for appear; an open end is left out, not filled in.
  if (selection.range.from) {
    out += ",\n  \"from\": ";
    append_json_string(out, iso_date_text(*selection.range.from));
  }
  if (selection.range.to) {
    out += ",\n  \"to\": ";
    append_json_string(out, iso_date_text(*selection.range.to));
  }
  out += ",\n  \"units\": {\"distance\": \"";
  out += distance_unit(units);
  out += "\", \"speed\": \"";
  out += speed_unit(units);
  out += "\", \"time\": \"h\", \"climb\": \"";
  out += climb_unit(units);
  out += "\"}";
}

void append_stats_json(std::string& out, const RideTotals& totals, const RideSelection& selection,
                       Units units) {
  out += "{\n";
  append_json_head(out, selection, units);
  append_json_figures(out, totals.totals(), units, "\n  ");
  if (!totals.range().bounded()) {
    out += ",\n  \"undated\": ";
    out += std::to_string(totals.undated());
  }
  out += ",\n  \"periods\": [";
  const std::vector<PeriodFigures> periods = totals.periods();
  for (std::size_t i = 0; i < periods.size(); ++i) {
    // The comma belongs to the start of each object but the first, so none trails after the last.
    out += i == 0 ? "\n    {\"period\": " : ",\n    {\"period\": ";
    append_json_string(out, periods[i].key);
    append_json_figures(out, periods[i].figures, units, " ");
    out += '}';
  }
  out += periods.empty() ? "]\n}\n" : "\n  ]\n}\n";
}

}  // namespace velotrak
