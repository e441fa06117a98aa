#include "tools/reports/ride_totals.h"

namespace velotrak {

namespace {

void append_padded(std::string& out, int value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

void RideFigures::add(const RideRecord& ride) {
  if (rides == 0 || ride.max_speed > max_speed) max_speed = ride.max_speed;
  ++rides;
  distance += static_cast<double>(ride.trip_distance);
  time += static_cast<double>(ride.total_time);
}

std::optional<double> RideFigures::average_speed() const {
  if (time == 0.0) return std::nullopt;
  return distance / time;
}

std::string period_key(PeriodKind kind, CalendarDate date) {
  std::string key;
  switch (kind) {
    case PeriodKind::week: {
      const IsoWeek week = iso_week(date);
      append_padded(key, week.year, 4);
      key += "-W";
      append_padded(key, week.week, 2);
      break;
    }
    case PeriodKind::month:
      append_padded(key, date.year, 4);
      key += '-';
      append_padded(key, date.month, 2);
      break;
    case PeriodKind::year:
      append_padded(key, date.year, 4);
      break;
  }
  return key;
}

RideTotals::RideTotals(PeriodKind by) : by_(by) {}

int RideTotals::sort_number(PeriodKind kind, CalendarDate date) {
  switch (kind) {
    case PeriodKind::week: {
      const IsoWeek week = iso_week(date);
      return week.year * 100 + week.week;
    }
    case PeriodKind::month:
      return date.year * 100 + date.month;
    case PeriodKind::year:
      break;
  }
  return date.year;
}

void RideTotals::add(const RideRecord& ride) {
  totals_.add(ride);
  if (!longest_ || ride.trip_distance > longest_->distance) {
    longest_ = LongestRide{ride.trip_distance, ride.date};
  }

  const std::optional<CalendarDate> date = read_ride_date(ride.date);
  if (!date) {
    ++undated_;
    return;
  }
  if (!first_date_ || *date < *first_date_) first_date_ = date;
  if (!last_date_ || *date > *last_date_) last_date_ = date;

  const int number = sort_number(by_, *date);
  if (last_period_ == nullptr || number != last_number_) {
    // std::map never moves its entries, so the pointer stays valid.
    const auto [entry, added] = periods_.try_emplace(number);
    if (added) entry->second.key = period_key(by_, *date);
    last_period_ = &entry->second;
    last_number_ = number;
  }
  last_period_->figures.add(ride);
}

std::vector<PeriodFigures> RideTotals::periods() const {
  std::vector<PeriodFigures> list;
  list.reserve(periods_.size());
  for (const auto& entry : periods_) list.push_back(entry.second);
  return list;
}

}  // namespace velotrak
