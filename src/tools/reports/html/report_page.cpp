/*
 * Turns a filled YearReport into one HTML page, appended piece by piece to the caller's string.
 * The page function writes the head with its inline style sheet, then the tiles of totals, then a
 * grid of sections: charts, records, bikes and, when the report has them, the parts due. The order
 * of the calls is the order of the markup: append_section_start leaves its section open, so each
 * writer has to close it on every path out. Values reach the table rows as plain text, and the
 * cell helpers escape them at the last step, so text must not be escaped beforehand.
 */
#include "tools/reports/html/report_page.h"

#include <cmath>
#include <string_view>

#include "tools/reports/figure_text.h"
#include "tools/reports/html/html_text.h"
#include "tools/reports/html/svg_charts.h"

namespace velotrak {

namespace {

// The page's style sheet. The colours are variables that the dark scheme
// sets anew on a screen (paper stays light); each pair of text and ground
// keeps a contrast of 4.5:1 or more, the bars and lines 3:1 against their
// ground.
constexpr std::string_view kStyle = R"css(
:root{color-scheme:light dark;--bg:#ffffff;--card:#f3f5f7;--fg:#1b1f24;--muted:#515a64;--line:#e0e5ea;
--accent:#0b7a5a;--prev:#c6ced6;--prev-edge:#7b8590;--goal:#1b1f24;--p1:#a35400;--p2:#6f42c1;--p3:#0969da;--p4:#a40e26;--p5:#7d6608;
--s0:#e3e7eb;--s1:#b9e4d0;--s2:#6fc39e;--s3:#2f9a6f;--s4:#0e5e43}
@media screen and (prefers-color-scheme:dark){:root{--bg:#0f1419;--card:#18212a;--fg:#e6edf3;--muted:#a3afbb;--line:#27323d;
--accent:#3fd39a;--prev:#3b4855;--prev-edge:#7d8995;--goal:#e6edf3;--p1:#f0a35e;--p2:#b392f0;--p3:#58a6ff;--p4:#ff7b8a;--p5:#d4b94b;
--s0:#253039;--s1:#1f6b50;--s2:#28a271;--s3:#48d49e;--s4:#a6f0cf}}
*{box-sizing:border-box}
html{background:var(--bg);color:var(--fg)}
body{margin:0;font:16px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif;
-webkit-print-color-adjust:exact;print-color-adjust:exact}
main{max-width:1180px;margin:0 auto;padding:16px 12px 32px}
h1{font-size:1.9rem;line-height:1.15;margin:.2rem 0}
h2{font-size:1.1rem;margin:0 0 .6rem}
h3{font-size:.85rem;font-weight:600;margin:0 0 2px;color:var(--muted)}
.head{color:var(--muted);margin:0 0 1rem;overflow-wrap:anywhere}
.tiles{display:grid;grid-template-columns:repeat(auto-fit,minmax(9rem,1fr));gap:8px;margin:0 0 16px;padding:0}
.tile{background:var(--card);border-radius:10px;padding:10px 14px}
.tile dt{color:var(--muted);font-size:.85rem}
.tile dd{margin:0;font-size:clamp(1.1rem,4.8vw,1.45rem);font-weight:700;font-variant-numeric:tabular-nums;white-space:nowrap}
.grid{display:grid;grid-template-columns:minmax(0,1fr);gap:16px}
section{background:var(--card);border-radius:10px;padding:12px 14px;min-width:0;break-inside:avoid}
.wide{grid-column:1/-1}
figure{margin:0}
svg{display:block;width:100%;height:auto;overflow:visible}
svg text{fill:var(--muted);font-size:13px}svg .unit{font-weight:600}svg .month-name{font-size:11.5px}
svg .day-name{font-size:7px}
line.rule,line.tick{stroke:var(--line);stroke-width:1}
.bar{fill:var(--accent)}.prev{fill:var(--prev);stroke:var(--prev-edge);stroke-width:1}
path{fill:none;stroke-width:1.5;stroke-linejoin:round}
path.year{stroke:var(--accent);stroke-width:3}
.past1{stroke:var(--p1)}.past2{stroke:var(--p2)}.past3{stroke:var(--p3)}.past4{stroke:var(--p4)}.past5{stroke:var(--p5)}
line.goal{stroke:var(--goal);stroke-width:1.4;stroke-dasharray:5 4}
line.pace{stroke:var(--accent);stroke-width:2;stroke-dasharray:2 4;stroke-linecap:round}
.later{fill:none;stroke:var(--line);stroke-width:1}
.s0{fill:var(--s0)}.s1{fill:var(--s1)}.s2{fill:var(--s2)}.s3{fill:var(--s3)}.s4{fill:var(--s4)}
.legend{list-style:none;display:flex;flex-wrap:wrap;gap:4px 14px;margin:8px 0 0;padding:0;font-size:.85rem;color:var(--muted)}
.key{display:inline-block;width:14px;height:10px;margin-right:5px;border-radius:2px;vertical-align:baseline}
.key.year{background:var(--accent)}.key.past1{background:var(--p1)}.key.past2{background:var(--p2)}
.key.past3{background:var(--p3)}.key.past4{background:var(--p4)}.key.past5{background:var(--p5)}
.key.goal{background:repeating-linear-gradient(90deg,var(--goal) 0 5px,transparent 5px 8px);height:3px;vertical-align:middle}
.key.s0{background:var(--s0)}.key.s1{background:var(--s1)}.key.s2{background:var(--s2)}
.key.s3{background:var(--s3)}.key.s4{background:var(--s4)}
.key.pace{background:repeating-linear-gradient(90deg,var(--accent) 0 3px,transparent 3px 6px);height:3px;vertical-align:middle}
.key.bar{background:var(--accent)}.key.prev{background:var(--prev);border:1px solid var(--prev-edge)}
.months{display:grid;grid-template-columns:repeat(3,minmax(0,1fr));gap:10px 12px}
.month-total{margin:2px 0 0;font-size:.8rem;color:var(--muted);font-variant-numeric:tabular-nums}
.scroll{overflow-x:auto}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums;font-size:.92rem}
th,td{padding:5px 6px;text-align:left;border-bottom:1px solid var(--line);vertical-align:top}
thead th{color:var(--muted);font-weight:600;font-size:.82rem}
td.n,th.n{text-align:right;white-space:nowrap}
.date{display:block;color:var(--muted);font-size:.8rem;white-space:normal}
.over{color:var(--p4);font-weight:700}.due{color:var(--p1);font-weight:700}
.empty{color:var(--muted);margin:0}.note{color:var(--muted);font-size:.8rem;margin:6px 0 0}
.sr{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}
footer{color:var(--muted);font-size:.8rem;margin-top:16px}
@media (min-width:600px){.months{grid-template-columns:repeat(4,minmax(0,1fr))}}
@media (min-width:820px){.grid{grid-template-columns:repeat(2,minmax(0,1fr))}}
@media (min-width:1000px){.months{grid-template-columns:repeat(6,minmax(0,1fr))}}
@media screen and (max-width:599px){table.rows thead{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0)}
table.rows,.rows tbody,.rows tr,.rows th,.rows td{display:block;width:100%}
.rows tr{border-bottom:1px solid var(--line);padding:5px 0}.rows th,.rows td{border:0;padding:1px 0}
.rows td{position:relative;padding-left:38%;white-space:normal;overflow-wrap:anywhere}
.rows td::before{content:attr(data-label);position:absolute;left:0;color:var(--muted);font-size:.82rem}
svg .axis{font-size:15px}svg .month-name{font-size:16px}svg .between{display:none}svg .day-name{font-size:10px}}
@media print{@page{size:A4;margin:11mm}
body{font-size:10.5px}main{max-width:none;padding:0}h1{font-size:1.6rem}
.grid{grid-template-columns:repeat(2,minmax(0,1fr));gap:8px}section{padding:8px 10px}
.tiles{grid-template-columns:repeat(5,minmax(0,1fr));gap:6px;margin-bottom:8px}.tile{padding:6px 10px}.tile dd{font-size:1.2rem}
.months{grid-template-columns:repeat(6,minmax(0,1fr));gap:4px 8px}
.sr{display:none}.scroll{overflow:visible}.date{display:inline;margin-left:.6em}table{font-size:.86rem}#records,#bikes,#parts{grid-column:1/-1;break-inside:auto}tr{break-inside:avoid}th,td{padding:1px 5px;line-height:1.3}footer{display:none}}
)css";

// Writes one label and value as a dt and dd pair in a div, which is valid only inside the dl that
// append_totals opens. Both strings are escaped here, so callers hand over plain text.
void append_tile(std::string& out, std::string_view label, const std::string& value) {
  out += "<div class=\"tile\"><dt>";
  append_html_text(out, label);
  out += "</dt><dd>";
  append_html_text(out, value);
  out += "</dd></div>";
}

// The print style lays the tiles out in five columns, one for each tile written here. Adding or
// removing a tile means changing that count in kStyle too, or the printed row no longer fills
// evenly.
void append_totals(std::string& out, const YearReport& report) {
  const RideFigures& totals = report.totals;
  out += "<dl class=\"tiles\" aria-label=\"Totals\">";
  append_tile(out, "Rides", std::to_string(totals.rides));
  append_tile(out, "Distance", distance_text(totals.distance, report.units));
  append_tile(out, "Time", hours_minutes(totals.time));
  // Only the rides with a climb: tag tell their climbing.
  append_tile(out, "Climbing", totals.climbed > 0 ? climb_text(totals.climb_m, report.units) : "-");
  // The average is optional, and a report without one shows a dash, so that a missing speed
  // doesn't read as a speed of 0.
  const std::optional<double> speed = totals.average_speed();
  append_tile(out, "Average speed", speed ? speed_text(*speed, report.units) : "-");
  out += "</dl>";
}

// Opens a section with its heading and leaves the section open for the caller to close. The id
// also names the heading, so "records" gives "records-h", which aria-labelledby points to. It is
// joined without escaping and must therefore be a plain word, used once in the page. The print
// rules in kStyle select #records, #bikes and #parts, so renaming one of those ids needs the same
// change there. With `wide` the section spans all columns of the grid.
void append_section_start(std::string& out, std::string_view id, std::string_view title,
                          bool wide) {
  out += "<section id=\"" + std::string(id) + "\"" + (wide ? " class=\"wide\"" : "") +
         " aria-labelledby=\"" + std::string(id) + "-h\"><h2 id=\"" + std::string(id) + "-h\">";
  append_html_text(out, title);
  out += "</h2>";
}

// The first name heads the column of row titles and stays left aligned. The others get the class
// n, which aligns them right, over the figures that append_cell_start marks with the same class.
void append_header_cells(std::string& out, std::initializer_list<std::string_view> names) {
  out += "<thead><tr>";
  bool first = true;
  for (const std::string_view name : names) {
    out += first ? "<th scope=\"col\">" : "<th scope=\"col\" class=\"n\">";
    append_html_text(out, name);
    out += "</th>";
    first = false;
  }
  out += "</tr></thead>";
}

// A cell opens with the name of its column, which a narrow screen shows
// before the figure when the table's rows stand as blocks.
void append_cell_start(std::string& out, std::string_view column) {
  // The column name is placed inside a quoted attribute, so it needs escaping just as text between
  // tags does. The td stays open for the caller to fill and close.
  out += "<td class=\"n\" data-label=\"";
  append_html_text(out, column);
  out += "\">";
}

// Writes a complete cell with a single figure. The column name is given again for each cell, and
// has to match the one passed to append_header_cells, or narrow screens show a different label
// from wide ones.
void append_number_cell(std::string& out, std::string_view column, const std::string& text) {
  append_cell_start(out, column);
  append_html_text(out, text);
  out += "</td>";
}

// Writes a figure with a smaller line below it. An empty value becomes a dash and an empty date
// leaves the line out, so a default RecordCell comes out as a cell with just a dash. This is how
// the functions below say that there is no record.
void append_dated_cell(std::string& out, std::string_view column, const std::string& value,
                       const std::string& date) {
  append_cell_start(out, column);
  append_html_text(out, value.empty() ? "-" : value);
  if (!date.empty()) {
    out += "<span class=\"date\">";
    append_html_text(out, date);
    out += "</span>";
  }
  out += "</td>";
}

// A record as the table shows it: its figure and when.
struct RecordCell {
  // Plain text with its unit, or empty when there is no record.
  std::string value;
  // Empty when the record has no date. The Eddington rows use this place for what the next number
  // needs, so it isn't a date in every row.
  std::string date;
};

// Decides how span_text words a record's date. `ride` stands for the whole date, and therefore
// serves the biggest day and the streaks of days as well.
enum class RecordSpan { ride, week, month, year };

// A record of rides or periods: its name, where it stands in the records,
// the text of its figure and the span it is of.
struct RecordLine {
  std::string_view name;
  // A pointer to a member rather than a value, so that one line of the table can be read from the
  // year's records and from those of all time.
  std::optional<LogRecord> RideRecords::*record;
  // Takes the raw figure and the report's units. All kinds of figure share this signature so that
  // they fit in one table.
  std::string (*text)(double, Units);
  RecordSpan span;
};

// These four give the text functions the one signature that RecordLine::text asks for. A time
// reads the same in either unit, so time_figure ignores its second argument.
std::string distance_figure(double value, Units units) { return distance_text(value, units); }
std::string time_figure(double value, Units) { return hours_minutes(value); }
std::string speed_figure(double value, Units units) { return speed_text(value, units); }
std::string climb_figure(double value, Units units) { return climb_text(value, units); }

// The order here is the order of the rows on the page. A record kept as an optional LogRecord
// needs just a line here, while streaks and Eddington numbers have types of their own and get
// their rows in append_records.
constexpr RecordLine kRecordLines[] = {
    {"Longest ride", &RideRecords::longest_ride, distance_figure, RecordSpan::ride},
    {"Longest in time", &RideRecords::longest_time, time_figure, RecordSpan::ride},
    {"Fastest average", &RideRecords::fastest_average, speed_figure, RecordSpan::ride},
    {"Highest maximum speed", &RideRecords::highest_max_speed, speed_figure, RecordSpan::ride},
    {"Most climbing", &RideRecords::most_climbing, climb_figure, RecordSpan::ride},
    {"Biggest day", &RideRecords::biggest_day, distance_figure, RecordSpan::ride},
    {"Biggest week", &RideRecords::biggest_week, distance_figure, RecordSpan::week},
    {"Biggest month", &RideRecords::biggest_month, distance_figure, RecordSpan::month},
    {"Biggest year", &RideRecords::biggest_year, distance_figure, RecordSpan::year},
};

// Shortens the ISO date to what the span needs by cutting characters off its end. 2024-05-13
// becomes "2024-05" for a month, from its first 7 characters, and "2024" for a year, from its
// first 4. A week keeps the whole date behind "week of".
std::string span_text(CalendarDate date, RecordSpan span) {
  const std::string day = iso_date_text(date);
  switch (span) {
    case RecordSpan::week:
      return "week of " + day;
    case RecordSpan::month:
      return day.substr(0, 7);
    case RecordSpan::year:
      return day.substr(0, 4);
    case RecordSpan::ride:
      break;
  }
  return day;
}

// Looks up the line's record in the given set and formats it. Without a record the cell is empty,
// which append_dated_cell shows as a dash; a record without a date keeps its figure and leaves the
// date empty.
RecordCell record_cell(const RideRecords& records, const RecordLine& line, Units units) {
  const std::optional<LogRecord>& record = records.*line.record;
  if (!record) return {};
  return {line.text(record->value, units), record->date ? span_text(*record->date, line.span) : ""};
}

// A streak of 0 returns an empty cell before its first and last dates are read. A length of 3 with
// the unit "day" gives "3 days" and "2024-05-01 to 2024-05-03". A length of 1 drops the plural s
// but still names both ends, even if they are the same date.
RecordCell streak_cell(const RideStreak& streak, std::string_view unit, RecordSpan span) {
  if (streak.length == 0) return {};
  std::string value = std::to_string(streak.length) + " " + std::string(unit);
  if (streak.length != 1) value += 's';
  const std::string from = iso_date_text(streak.first);
  const std::string to = iso_date_text(streak.last);
  return {value, span == RecordSpan::week ? "weeks of " + from + " to " + to : from + " to " + to};
}

// A number of 41 with 3 days missing reads as 41 and the unit, with "42 needs 3 more days of 42"
// below it. Unlike the other records, a number of 0 is shown as a figure and not as a dash, since
// what the next one needs still says something.
RecordCell eddington_cell(const EddingtonNumber& number, Units units) {
  const std::string next = std::to_string(number.number + 1);
  return {std::to_string(number.number) + " " + std::string(distance_unit(units)),
          next + " needs " + std::to_string(number.days_for_next) + " more " +
              (number.days_for_next == 1 ? "day" : "days") + " of " + next};
}

// Writes the row of one record with its two cells, the report's year first, in the order of the
// header in append_records. The first cell's label is the year itself, so it is built from
// `report_year` for each row.
void append_record_row(std::string& out, int report_year, const std::string& name,
                       const RecordCell& year, const RecordCell& all) {
  out += "<tr><th scope=\"row\">";
  append_html_text(out, name);
  out += "</th>";
  append_dated_cell(out, std::to_string(report_year), year.value, year.date);
  append_dated_cell(out, "All time", all.value, all.date);
  out += "</tr>";
}

void append_records(std::string& out, const YearReport& report) {
  append_section_start(out, "records", "Records", false);
  out += "<div class=\"scroll\"><table class=\"rows\">";
  // The header takes views, and the string made from the year lives until the end of this
  // statement. That is long enough for the call, but the list must not be stored for later use.
  append_header_cells(out, {"Record", std::to_string(report.year), "All time"});
  out += "<tbody>";
  const RideRecords& year = report.year_records;
  const RideRecords& all = report.all_records;
  const Units units = report.units;
  for (const RecordLine& line : kRecordLines) {
    append_record_row(out, report.year, std::string(line.name), record_cell(year, line, units),
                      record_cell(all, line, units));
  }
  append_record_row(out, report.year, "Days in a row",
                    streak_cell(year.longest_day_streak, "day", RecordSpan::ride),
                    streak_cell(all.longest_day_streak, "day", RecordSpan::ride));
  append_record_row(out, report.year, "Weeks in a row",
                    streak_cell(year.longest_week_streak, "week", RecordSpan::week),
                    streak_cell(all.longest_week_streak, "week", RecordSpan::week));
  // An Eddington number can't be converted from km to miles, because it is both the distance and
  // the count of days that reached it. The report therefore carries one counted in each unit, and
  // `other` only labels the second.
  const Units other = units == Units::km ? Units::mi : Units::km;
  append_record_row(out, report.year, "Eddington number in " + std::string(distance_unit(units)),
                    eddington_cell(year.eddington, units), eddington_cell(all.eddington, units));
  append_record_row(out, report.year, "Eddington number in " + std::string(distance_unit(other)),
                    eddington_cell(year.eddington_other, other),
                    eddington_cell(all.eddington_other, other));
  out += "</tbody></table></div>";
  out += "<p class=\"note\">";
  // Rounded to a whole number for the sentence on the page. The limit is asked for in the report's
  // units, so it matches the unit printed after it.
  const auto minimum = static_cast<long long>(std::llround(fastest_average_minimum(units)));
  append_html_text(out, "The fastest average of the rides of " + std::to_string(minimum) + " " +
                            std::string(distance_unit(units)) + " or more.");
  out += "</p></section>";
}

// With no bike in the list a sentence takes the place of the table. That path returns early and
// has to close the section itself.
void append_bikes(std::string& out, const YearReport& report) {
  append_section_start(out, "bikes", "Bikes", false);
  if (report.bikes.empty()) {
    out += "<p class=\"empty\">No ride this year.</p></section>";
    return;
  }
  out += "<div class=\"scroll\"><table class=\"rows\">";
  append_header_cells(out, {"Bike", "Rides", "Distance", "Time", "Climbing", "Odometer"});
  out += "<tbody>";
  for (const BikeFigures& bike : report.bikes) {
    const RideFigures& figures = bike.figures;
    out += "<tr><th scope=\"row\">";
    append_html_name(out, bike.bike);
    out += "</th>";
    append_number_cell(out, "Rides", std::to_string(figures.rides));
    append_number_cell(out, "Distance", distance_text(figures.distance, report.units));
    append_number_cell(out, "Time", hours_minutes(figures.time));
    // A bike whose rides tell no climbing gets a dash, as in the tiles, so that unknown climbing
    // doesn't look like a flat year.
    append_number_cell(out, "Climbing",
                       figures.climbed > 0 ? climb_text(figures.climb_m, report.units) : "-");
    append_number_cell(out, "Odometer",
                       distance_text(static_cast<double>(bike.odometer), report.units));
    out += "</tr>";
  }
  out += "</tbody></table></div></section>";
}

// The used part of an interval in its own measure.
std::string used_text(const PartWear& wear, Units units) {
  // The interval is read without a test, so the wear passed in must have one. append_parts depends
  // on the same rule when it writes the Interval column.
  switch (wear.current.every->unit) {
    case IntervalUnit::km:
    case IntervalUnit::mi:
      return distance_text(wear.used, units);
    case IntervalUnit::hours:
      return hours_minutes(wear.used) + " h";
    default:
      break;
  }
  // Any interval that isn't a distance or hours is counted in days here, rounded to the nearest.
  // 1.4 gives "1 day" and 1.5 gives "2 days"; the plural is chosen after rounding, so 0.6 also
  // reads "1 day".
  const auto days = static_cast<long long>(std::llround(wear.used));
  return std::to_string(days) + (days == 1 ? " day" : " days");
}

// Reads report.parts without a test, so the caller checks first that the list is there. An empty
// list isn't the same as a missing one: empty gives the section with "No part is due.", while a
// missing one gives no section.
void append_parts(std::string& out, const YearReport& report) {
  append_section_start(out, "parts", "Parts due", false);
  if (report.parts->empty()) {
    out += "<p class=\"empty\">No part is due.</p></section>";
    return;
  }
  out += "<div class=\"scroll\"><table class=\"rows\">";
  append_header_cells(out, {"Part", "Since", "Used", "Interval"});
  out += "<tbody>";
  for (const DuePart& part : *report.parts) {
    const PartWear& wear = part.wear;
    out += "<tr><th scope=\"row\">";
    append_html_name(out, part.bike + " " + wear.part);
    // Any state other than `over` is labelled as due, so the list is expected to hold just parts
    // that deserve one of the two words.
    out += wear.state == PartState::over ? " <span class=\"over\">over</span>"
                                         : " <span class=\"due\">due</span>";
    if (!wear.current.what.empty()) {
      out += "<span class=\"date\">";
      append_html_name(out, wear.current.what);
      out += "</span>";
    }
    out += "</th>";
    append_number_cell(out, "Since", iso_date_text(wear.current.since));
    append_number_cell(out, "Used", used_text(wear, report.units));
    append_number_cell(out, "Interval", interval_text(*wear.current.every));
    out += "</tr>";
  }
  out += "</tbody></table></div></section>";
}

// Each chart gets a section of its own, and the calendar a wide one, since its twelve months need
// the full width. The legend of the month chart is written here, while the progress and calendar
// functions write theirs inside their figure.
void append_charts(std::string& out, const YearReport& report) {
  append_section_start(out, "months-chart", "Distance per month", false);
  append_month_svg(out, report);
  out += "<ul class=\"legend\"><li><span class=\"key bar\"></span>" + std::to_string(report.year) +
         "</li>";
  // Follows the same test as the bars in append_month_bars, so the legend names the year before
  // only when its bars are drawn.
  if (report.previous_months) {
    out += "<li><span class=\"key prev\"></span>" + std::to_string(report.year - 1) + "</li>";
  }
  out += "</ul></section>";
  append_section_start(out, "progress", "Distance through the year", false);
  append_progress_svg(out, report);
  out += "</section>";
  append_section_start(out, "calendar", "Calendar", true);
  append_calendar_svg(out, report);
  out += "</section>";
}

}  // namespace

// Appends a whole document to `out` without clearing it, so the caller should pass a string that
// holds nothing else meant for the page.
void append_report_page(std::string& out, const YearReport& report) {
  const std::string year = std::to_string(report.year);
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"/>"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>"
      "<meta name=\"color-scheme\" content=\"light dark\"/><title>";
  append_html_text(out, year + " in rides");
  out += "</title><style>";
  // The style sheet goes in as it stands. HTML doesn't resolve character references inside a style
  // element, so escaping it would spoil the quoted font names. For the same reason the text must
  // not contain a closing style tag.
  out += kStyle;
  out += "</style></head>\n<body><main><header><h1>";
  append_html_text(out, year + " in rides");
  out += "</h1><p class=\"head\">";
  append_html_name(out, report.head);
  out += "</p></header>";
  append_totals(out, report);
  // This div stays open across all the sections below and is closed by the literal that ends the
  // page.
  out += "<div class=\"grid\">";
  append_charts(out, report);
  append_records(out, report);
  append_bikes(out, report);
  if (report.parts) append_parts(out, report);
  out +=
      "</div><footer>Written by velotrak report from the ride log.</footer></main></body></html>\n";
}

}  // namespace velotrak
