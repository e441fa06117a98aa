/*
 * Sums rides into one entry per day, keyed by day number, and does the week and year arithmetic on
 * such numbers. File names are kept by index beside the days, so an entry holds just an index and
 * a line, which place() turns back into a name. The last day used is remembered, so that rides of
 * one day in a row skip the map.
 */
#include "tools/reports/daily_log.h"

namespace velotrak {

void DailyLog::add(const LoggedRide& ride) {
  // Comes before the date check, so that the file of an undated ride can be named too.
  note_file(ride.file_index, ride.file);
  if (!ride.date) return;
  const std::int64_t number = day_number(*ride.date);
  if (last_ == nullptr || last_->day != number) {
    auto [it, added] = days_.try_emplace(number);
    if (added) it->second.day = number;
    last_ = &it->second;
  }
  RideDay& day = *last_;
  const double distance = static_cast<double>(ride.ride.trip_distance);
  ++day.rides;
  day.distance += distance;
  day.time += static_cast<double>(ride.ride.total_time);
  // Strictly greater, so the first of equal rides keeps the place; longest starts at -1 so that a
  // ride of 0 sets it as well.
  if (distance > day.longest) {
    day.longest = distance;
    day.file_index = ride.file_index;
    day.line = ride.line;
  }
}

std::vector<RideDay> DailyLog::days() const {
  std::vector<RideDay> out;
  out.reserve(days_.size());
  for (const auto& [number, day] : days_) out.push_back(day);
  return out;
}

RidePlace DailyLog::place(const RideDay& day) const {
  return RidePlace{file_name(day.file_index), day.line};
}

const std::string& DailyLog::file_name(std::size_t index) const {
  static const std::string none;
  return index < files_.size() ? files_[index] : none;
}

void DailyLog::note_file(std::size_t index, std::string_view file) {
  if (index < files_.size() && !files_[index].empty()) return;
  if (files_.size() <= index) files_.resize(index + 1);
  files_[index] = std::string(file);
}

int weekday_index(std::int64_t day, WeekStart start) {
  // 1970-01-01, day 0, was a Thursday.
  const std::int64_t offset = start == WeekStart::monday ? 3 : 4;
  // The second step brings the negative remainder of a day before 1970 into 0 to 6: day -4 with
  // Monday first gives -1, then 6, a Sunday.
  return static_cast<int>(((day + offset) % 7 + 7) % 7);
}

std::int64_t week_first_day(std::int64_t day, WeekStart start) {
  return day - weekday_index(day, start);
}

std::string_view month_abbreviation(int month) {
  constexpr std::string_view kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The month indexes the table directly, so it must be 1 to 12.
  return kNames[month - 1];
}

int day_of_year(CalendarDate date) {
  return static_cast<int>(day_number(date) - day_number(CalendarDate{date.year, 1, 1})) + 1;
}

}  // namespace velotrak
