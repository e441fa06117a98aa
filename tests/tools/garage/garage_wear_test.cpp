/*
 * Checks the wear of parts against sums that the test makes itself. Generated rides are written as
 * data lines, read back through read_selected_rides into GarageRides, and turned by garage_wear
 * into bikes, parts and spans; each span is then compared with a plain loop over the same rides.
 * GarageRides is built from the garage's entries before the first ride is added, and garage_wear
 * gets the same entries again. The later tests feed GarageRides directly, to fix the limits
 * between the states and the ends of calendar intervals.
 */
#include "tools/garage/garage_wear.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/file_names.h"
#include "tools/memory_command_host.h"

namespace velotrak {
namespace {

// A ride as the test generates it and sums it itself.
struct Ride {
  std::string file;
  std::string bike;  // as the ride's bike: its tag, else its file
  CalendarDate date;
  int quarters = 0;  // distance in 0.25 (exact in the file's single precision)
  int halves = 0;    // time in 0.5 h
  bool indoor = false;
};

// The seed is fixed, so each run makes the same rides. They are 1 to 3 days apart, from October
// 2025, before the first part is fitted, to the end of 2026.
std::vector<Ride> generated_rides() {
  std::vector<Ride> rides;
  std::uint32_t seed = 12345;
  const auto next = [&] {
    // Unsigned arithmetic wraps by definition, which this generator relies on. The shift drops the
    // lowest bits, which repeat after short periods in a generator modulo a power of two.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % 1000;
  };
  const std::int64_t first = day_number({2025, 10, 1});
  const std::int64_t last = day_number({2026, 12, 31});
  for (std::int64_t day = first; day <= last; day += 1 + next() % 3) {
    const CalendarDate date = date_of_day_number(day);
    const bool in_main = next() % 2 == 0;
    // Braces evaluate their items from left to right, so the draws come in a fixed order. The
    // distance is 40 to 439 quarters, that is 10 to 109.75, and the time 1 to 8 halves, that is
    // 0.5 to 4 h.
    Ride ride{in_main ? "RideInfo.dat" : "BIKE.91",
              "",
              date,
              static_cast<int>(40 + next() % 400),
              static_cast<int>(1 + next() % 8),
              next() % 7 == 0};
    const unsigned tag = next() % 4;
    // Half of the four values give a tag, in two spellings so that case has to be ignored; the
    // others leave the ride to the bike named by its file.
    ride.bike = tag == 0 ? "gravel" : tag == 1 ? "Gravel" : ride.file;
    rides.push_back(ride);
  }
  // A ride on the day a chain is replaced counts for the new chain.
  rides.push_back({"BIKE.91", "BIKE.91", {2026, 3, 1}, 100, 2, false});
  return rides;
}

// A bike: tag is written only where the bike differs from the file. Distance is the fourth field
// and hours the sixth; 110 quarters, for example, become 27.500000.
std::string data_line(const Ride& ride) {
  std::string comment = ride.bike != ride.file ? "bike:" + ride.bike : "ride";
  if (ride.indoor) comment += " #indoor";
  return "\"" + date_text(ride.date) + "\",30," + std::to_string(ride.quarters) + "," +
         std::to_string(ride.quarters * 0.25) + ",20," + std::to_string(ride.halves * 0.5) + ",\"" +
         comment + "\"\r\n";
}

constexpr const char* kGarage =
    "# generated\n"
    "2026-01-01 BIKE.91 chain KMC X10 every 3000 km\n"
    "2026-02-01 BIKE.91 service every 6 months\n"
    "2026-06-15 BIKE.91 chain KMC X11\n"  // before the next line in the file, after it in time
    "2026-03-01 BIKE.91 chain\n"
    "2026-02-10 gravel tyre-rear every 100 h\n"
    "2026-05-01 spare chain every 2000 mi\n";

struct Sum {
  std::uint64_t rides = 0;
  double distance = 0, hours = 0;
};

// The first day is included and the last is not, so a ride on the day of a replacement falls to
// one span only. Quarters and halves add up exactly in a double, whatever the order of the rides.
Sum expected(const std::vector<Ride>& rides, std::string_view bike, CalendarDate from,
             std::optional<CalendarDate> until) {
  Sum sum;
  for (const Ride& ride : rides) {
    if (ride.indoor || !equal_ignoring_case(ride.bike, bike) || ride.date < from) continue;
    if (until && !(ride.date < *until)) continue;
    ++sum.rides;
    sum.distance += ride.quarters * 0.25;
    sum.hours += ride.halves * 0.5;
  }
  return sum;
}

// The bounds come from the span under test, so this checks the sums only; the dates themselves are
// checked separately by the caller.
void expect_span(const PartSpan& span, const std::vector<Ride>& rides, std::string_view bike) {
  const Sum sum = expected(rides, bike, span.since, span.until);
  EXPECT_EQ(span.rides, sum.rides) << bike << " " << iso_date_text(span.since);
  EXPECT_DOUBLE_EQ(span.distance, sum.distance) << bike << " " << iso_date_text(span.since);
  EXPECT_DOUBLE_EQ(span.hours, sum.hours) << bike << " " << iso_date_text(span.since);
}

std::vector<BikeWear> wear_of(const std::vector<Ride>& rides, Units units) {
  MemoryCommandHost host;
  for (const Ride& ride : rides) host.memory.files[ride.file] += data_line(ride);
  const GarageReading garage = read_garage(kGarage, DateOrder::month_first);
  EXPECT_TRUE(garage.errors.empty());
  RiderSettings settings;
  settings.units = units;
  // The third item leaves out rides with the indoor tag, as expected() does; the two must agree or
  // the sums would differ.
  RideSelection selection{{"RideInfo.dat", "BIKE.91"}, {}, {"indoor"}, {}};
  GarageRides counted(garage.entries);
  read_selected_rides(host, selection, settings,
                      [&](const LoggedRide& ride) { counted.add(ride); });
  EXPECT_EQ(host.errors, "");
  return garage_wear(garage.entries, counted, host.date, units);
}

TEST(PartWear, EachPartCountsTheRidesOfItsBikeFromItsDayToItsReplacement) {
  const std::vector<Ride> rides = generated_rides();
  const std::vector<BikeWear> bikes = wear_of(rides, Units::km);
  ASSERT_EQ(bikes.size(), 3u);
  EXPECT_EQ(bikes[0].bike, "BIKE.91");
  EXPECT_EQ(bikes[1].bike, "gravel");
  EXPECT_EQ(bikes[2].bike, "spare");

  const BikeWear& road = bikes[0];
  ASSERT_EQ(road.parts.size(), 2u);
  EXPECT_EQ(road.parts[0].part, "service");  // the service first
  const PartWear& chain = road.parts[1];
  EXPECT_EQ(chain.part, "chain");
  ASSERT_EQ(chain.earlier.size(), 2u);
  EXPECT_EQ(chain.earlier[0].since, (CalendarDate{2026, 1, 1}));
  EXPECT_EQ(chain.earlier[0].until, (CalendarDate{2026, 3, 1}));
  EXPECT_EQ(chain.earlier[1].until, (CalendarDate{2026, 6, 15}));
  EXPECT_EQ(chain.earlier[1].days, day_number({2026, 6, 15}) - day_number({2026, 3, 1}));
  EXPECT_EQ(chain.current.what, "KMC X11");
  EXPECT_EQ(chain.current.line, 4u);
  EXPECT_EQ(chain.current.every, (ServiceInterval{3000, IntervalUnit::km}));  // kept from before
  for (const PartSpan& span : chain.earlier) expect_span(span, rides, "BIKE.91");
  expect_span(chain.current, rides, "BIKE.91");
  // The average is taken over the replaced chains alone, as the current one is still in use.
  EXPECT_DOUBLE_EQ(chain.average_distance,
                   (chain.earlier[0].distance + chain.earlier[1].distance) / 2);
  EXPECT_DOUBLE_EQ(chain.used, chain.current.distance);
  // Of 3000 km, 2700 is where the last tenth begins. Exactly 3000 is still due.
  EXPECT_EQ(chain.state, chain.used > 3000    ? PartState::over
                         : chain.used >= 2700 ? PartState::due
                                              : PartState::ok);
  expect_span(road.parts[0].current, rides, "BIKE.91");

  const PartWear& tyre = bikes[1].parts.at(0);  // rides tagged in either file, any case
  expect_span(tyre.current, rides, "gravel");
  EXPECT_DOUBLE_EQ(tyre.used, tyre.current.hours);
  EXPECT_EQ(tyre.state, tyre.used > 100 ? PartState::over : PartState::ok);

  EXPECT_EQ(bikes[2].rides, 0u);  // a bike without rides
  EXPECT_EQ(bikes[2].parts.at(0).current.distance, 0);
  EXPECT_EQ(bikes[2].parts.at(0).state, PartState::ok);
  // A start in year 1 takes in each ride of the bike: its total also holds those from before its
  // first part.
  const Sum road_all = expected(rides, "BIKE.91", {1, 1, 1}, std::nullopt);
  EXPECT_EQ(road.rides, road_all.rides);
  EXPECT_DOUBLE_EQ(road.distance, road_all.distance);
}

TEST(PartWear, DistanceIntervalsInTheOtherUnitAreConverted) {
  const std::vector<Ride> rides = generated_rides();
  const std::vector<BikeWear> miles = wear_of(rides, Units::mi);
  const PartWear& chain = miles[0].parts[1];
  // Only the limit is converted, 3000 km to about 1864 mi. The distances of the log are taken to
  // be in the rider's unit already and stay as they are.
  EXPECT_NEAR(chain.limit, 3000 / kKilometresPerMile, 1e-9);
  EXPECT_DOUBLE_EQ(chain.used, chain.current.distance);  // the log's own numbers
  EXPECT_NEAR(miles[2].parts[0].limit, 2000, 1e-9);
  const std::vector<BikeWear> km = wear_of(rides, Units::km);
  EXPECT_NEAR(km[2].parts[0].limit, 2000 * kKilometresPerMile, 1e-9);
  EXPECT_DOUBLE_EQ(km[0].parts[1].current.distance, chain.current.distance);
}

TEST(PartWear, WithinTenPercentOfTheIntervalIsDuePastItOver) {
  const struct {
    double distance;
    PartState state;
  } cases[] = {{0, PartState::ok},
               {899.9, PartState::ok},
               {900, PartState::due},
               {1000, PartState::due},
               {1000.5, PartState::over}};
  for (const auto& c : cases) {
    const GarageReading garage =
        read_garage("2026-01-01 b chain every 1000 km\n2026-01-01 b tyre", DateOrder::month_first);
    GarageRides rides(garage.entries);
    // The capital B checks that case is ignored, and the date that the day of fitting counts.
    rides.add("B", CalendarDate{2026, 1, 1}, c.distance, 1);
    // Either of these 5000 km rides would push the chain over its limit if it were counted.
    rides.add("b", CalendarDate{2025, 12, 31}, 5000, 1);  // before the part
    rides.add("b", std::nullopt, 5000, 1);                // undated: in no part
    const std::vector<BikeWear> bikes = garage_wear(garage.entries, rides, {2027, 1, 4}, Units::km);
    EXPECT_EQ(bikes[0].parts[0].state, c.state) << c.distance;
    // Past the limit what is left turns negative: -0.5 for 1000.5.
    EXPECT_DOUBLE_EQ(bikes[0].parts[0].left(), 1000 - c.distance);
    EXPECT_EQ(bikes[0].parts[1].state, PartState::no_interval);
    EXPECT_EQ(bikes[0].undated, 1u);
  }
}

// Today is 2027-01-04 in each case. An interval that ends today is due and one that ended
// yesterday is over. A day that the target month lacks becomes its last: 31 August plus 6 months
// is 28 February. Five weeks from 1 December end tomorrow, within the last tenth of 35 days.
TEST(PartWear, CalendarIntervalsEndOnTheirDay) {
  const struct {
    const char* line;
    CalendarDate due;
    PartState state;
  } cases[] = {
      {"2026-07-04 b service every 6 months", {2027, 1, 4}, PartState::due},
      {"2026-07-03 b service every 6 months", {2027, 1, 3}, PartState::over},
      {"2026-08-31 b service every 6 months", {2027, 2, 28}, PartState::ok},
      {"2026-12-01 b service every 5 weeks", {2027, 1, 5}, PartState::due},
      {"2024-02-29 b service every 1 year", {2025, 2, 28}, PartState::over},
      {"2027-02-01 b service every 10 days", {2027, 2, 11}, PartState::ok},  // not yet on
  };
  for (const auto& c : cases) {
    const GarageReading garage = read_garage(c.line, DateOrder::month_first);
    const GarageRides rides(garage.entries);
    // Copies the part out, since the vector that garage_wear returns is gone at the end of the
    // statement.
    const PartWear wear = garage_wear(garage.entries, rides, {2027, 1, 4}, Units::km)[0].parts[0];
    EXPECT_EQ(wear.due_date, c.due) << c.line;
    EXPECT_EQ(wear.state, c.state) << c.line;
  }
}

}  // namespace
}  // namespace velotrak
