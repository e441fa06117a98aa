/*
 * Adds the distances of dated days into a running sum for each calendar year, and works out from
 * one such year where its pace leads. year_pace takes the distance done from the last running sum,
 * so it needs a year built with the same today. Nothing is kept between calls.
 */
#include "tools/reports/year_progress.h"

#include <algorithm>

namespace velotrak {

std::vector<YearProgress> year_progress(const std::vector<RideDay>& days, int last_year, int count,
                                        CalendarDate today) {
  std::vector<YearProgress> years;
  const std::int64_t today_number = day_number(today);
  for (int year = last_year - count + 1; year <= last_year; ++year) {
    YearProgress progress{year, {}};
    const std::int64_t first = day_number(CalendarDate{year, 1, 1});
    std::int64_t last = first + days_in_year(year) - 1;
    last = std::min(last, today_number);
    // For a year that starts after today, last is before first: the vector stays empty and the
    // loop below adds nothing.
    if (last >= first) progress.through_day.assign(static_cast<std::size_t>(last - first + 1), 0.0);
    // The year's days with a ride, then the running sum.
    auto it =
        std::lower_bound(days.begin(), days.end(), first,
                         [](const RideDay& day, std::int64_t number) { return day.day < number; });
    for (; it != days.end() && it->day <= last; ++it) {
      // Adding rather than assigning lets several entries of one day count together.
      progress.through_day[static_cast<std::size_t>(it->day - first)] += it->distance;
    }
    double sum = 0.0;
    for (double& day : progress.through_day) {
      sum += day;
      day = sum;
    }
    years.push_back(std::move(progress));
  }
  return years;
}

YearPace year_pace(const YearProgress& year, CalendarDate today, std::optional<double> goal) {
  YearPace pace;
  const int length = days_in_year(year.year);
  pace.done = year.total();
  if (year.year < today.year) {
    pace.days_gone = length;
  } else if (year.year == today.year) {
    pace.days_gone = day_of_year(today);
  }
  pace.days_left = length - pace.days_gone;
  pace.at_year_end = pace.days_gone > 0 ? pace.done / pace.days_gone * length : 0.0;
  pace.goal = goal;
  if (goal && pace.days_left > 0) {
    // With 300 done of a goal of 1000 and 70 days left, this is 700 / 70 * 7 = 70 a week.
    pace.per_week = std::max(0.0, *goal - pace.done) / pace.days_left * 7.0;
  }
  return pace;
}

}  // namespace velotrak
