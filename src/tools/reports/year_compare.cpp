#include "tools/reports/year_compare.h"

#include <algorithm>
#include <cmath>

#include "tools/reports/figure_text.h"
#include "tools/reports/text_table.h"

namespace velotrak {

namespace {


// The same day in another year; 29 February is 28 February in a year
// without it.
CalendarDate same_day_in(int year, CalendarDate date) {
  return CalendarDate{year, date.month, std::min(date.day, days_in_month(year, date.month))};
}

// The days of `days` from `from` to `to`, both included.
template <typename Each>
void each_day_within(const std::vector<RideDay>& days, std::int64_t from, std::int64_t to,
                     Each each) {
  auto it = std::lower_bound(days.begin(), days.end(), from,
                             [](const RideDay& day, std::int64_t number) { return day.day < number; });
  for (; it != days.end() && it->day <= to; ++it) each(*it);
}

MonthSide month_side(const std::vector<RideDay>& days, int year, int month) {
  MonthSide side;
  if (days.empty() || year < date_of_day_number(days.front().day).year) {
    side.logged = false;
    return side;
  }
  const std::int64_t first = day_number(CalendarDate{year, month, 1});
  each_day_within(days, first, first + days_in_month(year, month) - 1, [&](const RideDay& day) {
    side.rides += day.rides;
    side.distance += day.distance;
  });
  return side;
}

std::string change_text(std::optional<long long> change) {
  if (!change) return "-";
  return (*change > 0 ? "+" : "") + std::to_string(*change) + "%";
}

std::string marked(const MonthSide& side, Units units) {
  if (!side.logged) return "-";
  const std::string mark = side.projected ? "~" : side.to_date ? "*" : "";
  return mark + distance_text(side.distance, units);
}

}  // namespace

std::vector<WindowYear> window_years(const std::vector<RideDay>& days, CalendarDate window_from,
                                     CalendarDate window_to, int first_year) {
  std::vector<WindowYear> years;
  for (int year = window_from.year; year >= first_year; --year) {
    WindowYear figures{year, same_day_in(year, window_from), same_day_in(year, window_to), 0, 0, 0};
    each_day_within(days, day_number(figures.from), day_number(figures.to), [&](const RideDay& day) {
      figures.rides += day.rides;
      figures.distance += day.distance;
      figures.time += day.time;
    });
    years.push_back(figures);
  }
  return years;
}

std::optional<long long> change_percent(double now, double before) {
  if (!(before > 0.0)) return std::nullopt;
  return std::llround((now - before) / before * 100.0);
}

std::vector<MonthComparison> month_comparison(const std::vector<RideDay>& days, int year,
                                              CalendarDate today) {
  std::vector<MonthComparison> months;
  double done = 0.0;
  each_day_within(days, day_number(CalendarDate{year, 1, 1}), day_number(today),
                  [&](const RideDay& day) { done += day.distance; });
  const bool current = year == today.year;
  const double a_day = current ? done / day_of_year(today) : 0.0;
  for (int month = 1; month <= 12; ++month) {
    MonthComparison row{month, month_side(days, year, month), month_side(days, year - 1, month)};
    if (!row.year.logged) {
      // Nothing logged yet: no pace to project.
    } else if (current && month > today.month) {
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
  if (from == to) return words(from);
  return words(from) + " - " + words(to);
}

void append_window_comparison(std::string& out, const std::vector<WindowYear>& years, Units units) {
  if (years.empty()) return;
  const WindowYear& latest = years.front();
  out += window_words(latest.from, latest.to) + ": ";
  out += std::to_string(latest.year) + " " + whole_distance_text(latest.distance, units) + " in " +
         hours_minutes(latest.time);
  for (std::size_t i = 1; i < years.size(); ++i) {
    out += ", " + std::to_string(years[i].year) + " " + whole_distance_text(years[i].distance, units);
    if (const auto change = change_percent(latest.distance, years[i].distance)) {
      out += " (" + change_text(change) + ")";
    }
  }
  out += "\n\n";
  std::vector<TableRow> rows{
      {"Year", "Days", "Rides", "Distance", "Time", std::to_string(latest.year) + " against it"}};
  for (const WindowYear& year : years) {
    const bool first = year.year == latest.year;
    rows.push_back({std::to_string(year.year), iso_date_text(year.from) + " to " + iso_date_text(year.to),
                    std::to_string(year.rides), distance_text(year.distance, units),
                    hours_minutes(year.time),
                    first ? "" : change_text(change_percent(latest.distance, year.distance))});
  }
  append_table(out, rows);
}

void append_month_comparison(std::string& out, const std::vector<MonthComparison>& months,
                             int year, Units units) {
  std::vector<TableRow> rows{{"Month", std::to_string(year), std::to_string(year - 1), "Change"}};
  MonthSide total, total_before;
  bool any_projected = false, any_to_date = false;
  for (const MonthComparison& row : months) {
    rows.push_back({std::string(month_abbreviation(row.month)), marked(row.year, units),
                    marked(row.before, units),
                    change_text(change_percent(row.year.distance, row.before.distance))});
    total.logged = row.year.logged;
    total_before.logged = row.before.logged;
    total.distance += row.year.distance;
    total.projected = total.projected || row.year.projected;
    total_before.distance += row.before.distance;
    any_projected = any_projected || row.year.projected;
    any_to_date = any_to_date || row.year.to_date;
  }
  rows.push_back({"Total", marked(total, units), marked(total_before, units),
                  change_text(change_percent(total.distance, total_before.distance))});
  append_table(out, rows);
  if (any_to_date) out += "* the rides through today, the rest of the month at the pace so far\n";
  if (any_projected) {
    out += "~ still to come: at the pace so far, the distance a day of " + std::to_string(year) +
           " through today\n";
  }
}

}  // namespace velotrak
