/*
 * Sums logged days over a window or a month, sets them beside the same days of other years and
 * writes the result as text, CSV or JSON. The days must come in rising order of day number,
 * because each_day_within searches them by halves. window_years gives one row per year with the
 * latest first, and the writers compare every later row with that first one. month_comparison
 * gives twelve rows, which month_total adds up again for the total. Changes in percent are worked
 * out only while writing, from the unrounded distances.
 */
#include "tools/reports/year_compare.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "tools/reports/figure_text.h"
#include "tools/reports/output_text.h"
#include "tools/reports/stats_report.h"
#include "tools/reports/text_table.h"

namespace velotrak {

namespace {

// The same day in another year; 29 February is 28 February in a year
// without it.
CalendarDate same_day_in(int year, CalendarDate date) {
  // The day can only go down: 29 February 2024 becomes 28 February 2023, but 28 February 2023
  // stays the 28th in 2024.
  return CalendarDate{year, date.month, std::min(date.day, days_in_month(year, date.month))};
}

// The days of `days` from `from` to `to`, both included.
template <typename Each>
void each_day_within(const std::vector<RideDay>& days, std::int64_t from, std::int64_t to,
                     Each each) {
  // Finds the first day not before `from`. Dates without rides need no entry, and a `to` before
  // `from` visits nothing.
  auto it =
      std::lower_bound(days.begin(), days.end(), from,
                       [](const RideDay& day, std::int64_t number) { return day.day < number; });
  for (; it != days.end() && it->day <= to; ++it) each(*it);
}

MonthSide month_side(const std::vector<RideDay>& days, int year, int month) {
  MonthSide side;
  // The year decides, not the month. In a log that starts on 2022-05-03, March 2022 counts as
  // logged with a distance of 0, while the months of 2021 are not logged and show as missing.
  if (days.empty() || year < date_of_day_number(days.front().day).year) {
    side.logged = false;
    return side;
  }
  const std::int64_t first = day_number(CalendarDate{year, month, 1});
  // The last day is first + length - 1, as each_day_within includes both ends.
  each_day_within(days, first, first + days_in_month(year, month) - 1, [&](const RideDay& day) {
    side.rides += day.rides;
    side.distance += day.distance;
  });
  return side;
}

std::string change_text(std::optional<long long> change) {
  if (!change) return "-";
  // to_string brings the minus sign itself, so only a rise needs a sign here: "+12%", "-5%", "0%".
  return (*change > 0 ? "+" : "") + std::to_string(*change) + "%";
}

std::string marked(const MonthSide& side, Units units) {
  if (!side.logged) return "-";
  // A total can have both flags, from the current month and the months after it; "~" then wins.
  const std::string mark = side.projected ? "~" : side.to_date ? "*" : "";
  return mark + distance_text(side.distance, units);
}

// The change of `year` against `latest` in whole percent, else `none`.
void append_change(std::string& out, const WindowYear& latest, const WindowYear& year,
                   std::string_view none) {
  // The latest year is the new value and `year` the old one: 120 in the latest against 100 gives
  // 20, so a positive number means that the latest year went further.
  if (const auto change = change_percent(latest.distance, year.distance)) {
    out += std::to_string(*change);
  } else {
    out += none;
  }
}

std::string month_key(int year, int month) {
  return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month);
}

// The figures of a month: CSV fields, or JSON members (null for a missing
// change); each after a comma, but the first when `leading` is false.
void append_month_fields(std::string& out, const MonthComparison& row, bool json, bool leading) {
  // Shared by the calls of `field` below, which write a comma before every field but an unled
  // first one. CSV ignores the names, so the order of the calls must stay that of the header in
  // append_month_csv.
  bool first = !leading;
  const auto field = [&](std::string_view name) {
    if (!first) out += json ? ", " : ",";
    first = false;
    if (json) out += '"' + std::string(name) + "\": ";
  };
  // A year before the log has no figures: empty, or null.
  const auto figures = [&](const MonthSide& side, std::string_view rides,
                           std::string_view distance) {
    const std::string_view missing = json ? "null" : "";
    field(rides);
    if (side.logged) {
      out += std::to_string(side.rides);
    } else {
      out += missing;
    }
    field(distance);
    if (side.logged) {
      append_two_decimals(out, side.distance);
    } else {
      out += missing;
    }
  };
  figures(row.year, "rides", "distance");
  field("projected");
  out += row.year.projected ? "true" : "false";
  field("to_date");
  out += row.year.to_date ? "true" : "false";
  figures(row.before, "rides_before", "distance_before");
  field("change_percent");
  // Without a change CSV gets nothing after the comma, an empty last field.
  if (const auto change = change_percent(row.year.distance, row.before.distance)) {
    out += std::to_string(*change);
  } else if (json) {
    out += "null";
  }
}

}  // namespace

std::vector<WindowYear> window_years(const std::vector<RideDay>& days, CalendarDate window_from,
                                     CalendarDate window_to, int first_year) {
  std::vector<WindowYear> years;
  // Every year down to first_year gets a row, with zeros when nothing was ridden in its window. A
  // first_year after the window's year gives an empty list.
  for (int year = window_from.year; year >= first_year; --year) {
    // Both ends move to the row's year: a window of 2024-01-01 to 2024-02-29 becomes 2023-01-01 to
    // 2023-02-28.
    WindowYear figures{year, same_day_in(year, window_from), same_day_in(year, window_to), 0, 0, 0};
    each_day_within(days, day_number(figures.from), day_number(figures.to),
                    [&](const RideDay& day) {
                      figures.rides += day.rides;
                      figures.distance += day.distance;
                      figures.time += day.time;
                    });
    years.push_back(figures);
  }
  return years;
}

std::optional<long long> change_percent(double now, double before) {
  // The negated test turns away NaN as well as 0 and negative distances, none of which can be a
  // base for a percentage.
  if (!(before > 0.0)) return std::nullopt;
  // 150 after 120 gives 30 / 120 = 25 percent, 90 after 120 gives -25. Halves round away from
  // zero.
  return std::llround((now - before) / before * 100.0);
}

std::vector<MonthComparison> month_comparison(const std::vector<RideDay>& days, int year,
                                              CalendarDate today) {
  std::vector<MonthComparison> months;
  double done = 0.0;
  // The sum matters only when `year` is the current one; for other years it goes unused, as their
  // months are never projected.
  each_day_within(days, day_number(CalendarDate{year, 1, 1}), day_number(today),
                  [&](const RideDay& day) { done += day.distance; });
  const bool current = year == today.year;
  // The pace counts days without rides too. On 1 June 2023, day 152 of the year, 1520 km make 10
  // km a day.
  const double a_day = current ? done / day_of_year(today) : 0.0;
  for (int month = 1; month <= 12; ++month) {
    MonthComparison row{month, month_side(days, year, month), month_side(days, year - 1, month)};
    if (!row.year.logged) {
      // Nothing logged yet: no pace to project.
    } else if (current && month > today.month) {
      // Replaces what month_side found: no rides, and at 10 km a day 310 km for July. Full months
      // are filled in so that the change sets a whole month against a whole month of the year
      // before.
      row.year = MonthSide{0, a_day * days_in_month(year, month), true, false, true};
    } else if (current && month == today.month) {
      // The rides through today and the rest of the month at the pace.
      row.year.distance += a_day * (days_in_month(year, month) - today.day);
      row.year.to_date = true;
    }
    months.push_back(row);
  }
  return months;
}

std::string window_words(CalendarDate from, CalendarDate to) {
  const auto words = [](CalendarDate date) {
    return std::to_string(date.day) + " " + std::string(month_abbreviation(date.month));
  };
  // A window of one day is named once. The years are left out, as the caller writes them beside
  // the distances.
  if (from == to) return words(from);
  return words(from) + " - " + words(to);
}

void append_window_comparison(std::string& out, const std::vector<WindowYear>& years, Units units) {
  // The head line and the table both need a first row to compare with.
  if (years.empty()) return;
  const WindowYear& latest = years.front();
  out += window_words(latest.from, latest.to) + ": ";
  out += std::to_string(latest.year) + " " + whole_distance_text(latest.distance, units) + " in " +
         hours_minutes(latest.time);
  for (std::size_t i = 1; i < years.size(); ++i) {
    out +=
        ", " + std::to_string(years[i].year) + " " + whole_distance_text(years[i].distance, units);
    // A year without a usable distance is listed here with no brackets, while the table below
    // shows "-" for it.
    if (const auto change = change_percent(latest.distance, years[i].distance)) {
      out += " (" + change_text(change) + ")";
    }
  }
  out += "\n\n";
  std::vector<TableRow> rows{
      {"Year", "Days", "Rides", "Distance", "Time", std::to_string(latest.year) + " against it"}};
  for (const WindowYear& year : years) {
    // The latest year's own cell stays blank, since it would be compared with itself.
    const bool first = year.year == latest.year;
    rows.push_back(
        {std::to_string(year.year), iso_date_text(year.from) + " to " + iso_date_text(year.to),
         std::to_string(year.rides), distance_text(year.distance, units), hours_minutes(year.time),
         first ? "" : change_text(change_percent(latest.distance, year.distance))});
  }
  append_table(out, rows);
}

MonthComparison month_total(const std::vector<MonthComparison>& months) {
  MonthComparison total;
  for (const MonthComparison& row : months) {
    // Overwriting is enough: whether a side is logged depends on its year alone, so the twelve
    // rows agree.
    total.year.logged = row.year.logged;
    total.before.logged = row.before.logged;
    total.year.rides += row.year.rides;
    // For the current year this mixes ridden and projected distance, an estimate of the whole
    // year, whereas the rides added above are logged ones only.
    total.year.distance += row.year.distance;
    total.year.projected = total.year.projected || row.year.projected;
    total.year.to_date = total.year.to_date || row.year.to_date;
    total.before.rides += row.before.rides;
    total.before.distance += row.before.distance;
  }
  return total;
}

void append_month_comparison(std::string& out, const std::vector<MonthComparison>& months, int year,
                             Units units) {
  std::vector<TableRow> rows{{"Month", std::to_string(year), std::to_string(year - 1), "Change"}};
  for (const MonthComparison& row : months) {
    rows.push_back({std::string(month_abbreviation(row.month)), marked(row.year, units),
                    marked(row.before, units),
                    change_text(change_percent(row.year.distance, row.before.distance))});
  }
  const MonthComparison total = month_total(months);
  rows.push_back({"Total", marked(total.year, units), marked(total.before, units),
                  change_text(change_percent(total.year.distance, total.before.distance))});
  append_table(out, rows);
  // Each note explains a mark and is written only when some month carries it. In December, with no
  // month still to come, the second one is left out.
  if (total.year.to_date) {
    out += "* the rides through today, the rest of the month at the pace so far\n";
  }
  if (total.year.projected) {
    out += "~ still to come: at the pace so far, the distance a day of " + std::to_string(year) +
           " through today\n";
  }
}

void append_window_csv(std::string& out, const std::vector<WindowYear>& years) {
  out += "year,from,to,rides,distance,time,change_percent\r\n";
  for (const WindowYear& year : years) {
    out += std::to_string(year.year) + ',' + iso_date_text(year.from) + ',' +
           iso_date_text(year.to) + ',' + std::to_string(year.rides) + ',';
    append_two_decimals(out, year.distance);
    out += ',';
    append_two_decimals(out, year.time);
    out += ',';
    // The first row keeps its comma and leaves the field empty, so the columns stay equal in
    // number.
    if (year.year != years.front().year) append_change(out, years.front(), year, "");
    out += "\r\n";
  }
}

void append_window_json(std::string& out, const std::vector<WindowYear>& years,
                        const RideSelection& selection, Units units) {
  out += "{\n";
  append_json_head(out, selection, units);
  out += ",\n  \"years\": [";
  for (std::size_t i = 0; i < years.size(); ++i) {
    const WindowYear& year = years[i];
    out += i == 0 ? "\n    {\"year\": " : ",\n    {\"year\": ";
    out += std::to_string(year.year) + ", \"from\": \"" + iso_date_text(year.from) +
           "\", \"to\": \"" + iso_date_text(year.to) +
           "\", \"rides\": " + std::to_string(year.rides) + ", \"distance\": ";
    append_two_decimals(out, year.distance);
    out += ", \"time\": ";
    append_two_decimals(out, year.time);
    out += ", \"change_percent\": ";
    // The first year is the one the others are measured by and has no change of its own.
    if (i == 0) {
      out += "null";
    } else {
      append_change(out, years.front(), year, "null");
    }
    out += '}';
  }
  out += years.empty() ? "]\n}\n" : "\n  ]\n}\n";
}

void append_month_csv(std::string& out, const std::vector<MonthComparison>& months, int year) {
  out += "month,rides,distance,projected,to_date,rides_before,distance_before,change_percent\r\n";
  for (const MonthComparison& row : months) {
    out += month_key(year, row.month);
    append_month_fields(out, row, false, true);
    out += "\r\n";
  }
  out += "total";
  // The word "total" takes the place of the month key, so the fields start with a comma as in the
  // lines above.
  append_month_fields(out, month_total(months), false, true);
  out += "\r\n";
}

void append_month_json(std::string& out, const std::vector<MonthComparison>& months, int year,
                       const RideSelection& selection, Units units) {
  out += "{\n";
  append_json_head(out, selection, units);
  out += ",\n  \"year\": " + std::to_string(year) + ",\n  \"months\": [";
  for (std::size_t i = 0; i < months.size(); ++i) {
    out += i == 0 ? "\n    {\"month\": \"" : ",\n    {\"month\": \"";
    out += month_key(year, months[i].month) + '"';
    append_month_fields(out, months[i], true, true);
    out += '}';
  }
  out += months.empty() ? "]" : "\n  ]";
  out += ",\n  \"total\": {";
  // No leading comma: unlike the months, which open with their key, this object begins with the
  // figures.
  append_month_fields(out, month_total(months), true, false);
  out += "}\n}\n";
}

}  // namespace velotrak
