#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/ride_record.h"
#include "tools/reports/date_range.h"
#include "tools/reports/ride_date.h"

namespace velotrak {

// How rides are grouped into periods.
enum class PeriodKind { week, month, year };

// The figures of a group of rides. Sums are taken in double precision from
// the stored Single values.
struct RideFigures {
  std::uint64_t rides = 0;
  double distance = 0.0;      // sum of trip distances
  double time = 0.0;          // sum of total times
  Single max_speed = 0.0f;    // the highest maximum speed; meaningful once rides > 0
  double climb_m = 0.0;       // sum of the climbing of the rides that tell it
  std::uint64_t climbed = 0;  // the rides that tell their climbing (a climb: tag)

  // A ride, with its climbing in metres when it tells it.
  void add(const RideRecord& ride, std::optional<double> climb = std::nullopt);
  // Distance over time; nothing for a time of 0.
  std::optional<double> average_speed() const;
};

// One period and its figures. `key` is "2026-W51" (ISO week), "2026-12-20"
// (a week from Sunday: its first day), "2026-12" (month) or "2026" (year).
struct PeriodFigures {
  std::string key;
  RideFigures figures;
};

// The longest ride: the greatest trip distance, the first ride read when
// several share it. `date` is the ride's date text as stored, `read_date`
// the date read from it (nothing when it cannot be read).
struct LongestRide {
  Single distance = 0.0f;
  std::string date;
  std::optional<CalendarDate> read_date;
};

// The key of the period that `date` falls in (for a week from Sunday,
// `date` is its first day).
std::string period_key(PeriodKind kind, CalendarDate date, WeekStart start = WeekStart::monday);

// Accumulates the figures of a ride file fed one record at a time. Memory
// stays constant apart from one entry per period with a ride.
//
// Without a range every ride counts; one whose date cannot be read counts
// in the totals and in `undated()`, but in no period. With a range only the
// rides dated inside it count (an undated ride is in no range).
class RideTotals {
 public:
  // Weeks start on `week_start`: ISO weeks from Monday, else weeks from
  // Sunday keyed by their first day.
  explicit RideTotals(PeriodKind by = PeriodKind::month, DateRange range = {},
                      WeekStart week_start = WeekStart::monday);

  // A ride, its date read month first.
  void add(const RideRecord& ride);
  // A ride with its date as read (nothing: undated) and its climbing in
  // metres when it tells it.
  void add(const RideRecord& ride, std::optional<CalendarDate> date, std::optional<double> climb_m);

  PeriodKind by() const { return by_; }
  const DateRange& range() const { return range_; }
  const RideFigures& totals() const { return totals_; }
  std::uint64_t undated() const { return undated_; }
  // Nothing before the first ride.
  const std::optional<LongestRide>& longest() const { return longest_; }
  // The earliest and latest readable dates; nothing when no date was read.
  std::optional<CalendarDate> first_date() const { return first_date_; }
  std::optional<CalendarDate> last_date() const { return last_date_; }
  // Every period from the range's start (else the first ride's) to its end
  // (else the last ride's), earliest first, those without a ride with
  // figures of 0; none when an open end has no ride to stand for it.
  std::vector<PeriodFigures> periods() const;

 private:
  PeriodKind by_;
  DateRange range_;
  WeekStart week_start_;
  RideFigures totals_;
  std::uint64_t undated_ = 0;
  std::optional<LongestRide> longest_;
  std::optional<CalendarDate> first_date_;
  std::optional<CalendarDate> last_date_;
  // The periods with a ride, by their place in the row of all periods of
  // their kind (consecutive periods have consecutive numbers).
  std::map<std::int64_t, RideFigures> periods_;
  // The period of the last dated ride: files are mostly in date order, so
  // the next ride usually falls in it again.
  std::int64_t last_number_ = 0;
  RideFigures* last_period_ = nullptr;
};

}  // namespace velotrak
