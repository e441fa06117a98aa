/*
 * Covers the comparison of one stretch of the calendar across years, and of a year's months with
 * those of the year before. Some tests pass made rides through days_of into window_years or
 * month_comparison and look at figures and text; others run the stats command with --compare over
 * an in-memory log and read its output and exit code. A year still under way is carried to its end
 * at the pace so far, so those expected numbers depend on the date used as today.
 */
#include "tools/reports/year_compare.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/reports/generated_log.h"
#include "tools/reports/run_command_line.h"
#include "tools/reports/stats_command.h"

namespace velotrak {
namespace {

// Distance is in tenths and time in hundredths of an hour, whole numbers so that sums stay exact:
// 200 and 80 are 20.0 in 0:48. The remaining values are the same for each ride, and no expectation
// here rests on them.
MadeRide ride(CalendarDate date, int distance_tenths, int time_hundredths) {
  return MadeRide{date, distance_tenths, time_hundredths, 200, 300, -1, ""};
}

TEST(YearCompare, TheWindowInWordsAndEachYearBeside) {
  const std::vector<RideDay> days = days_of(
      {ride({2027, 1, 2}, 200, 80), ride({2027, 1, 4}, 220, 100), ride({2026, 1, 1}, 300, 100),
       ride({2026, 1, 4}, 310, 100), ride({2026, 1, 5}, 500, 100), ride({2025, 1, 3}, 120, 50)});
  // The years come newest first, from the window's own down to the 2025 passed last. The older
  // year is the base of the change: 42 against 61 is 31% less, 42 against 12 is 250% more.
  const auto years = window_years(days, {2027, 1, 1}, {2027, 1, 4}, 2025);
  ASSERT_EQ(years.size(), 3u);
  EXPECT_EQ(years[1].rides, 2u);  // 5 January is after the window
  std::string out;
  append_window_comparison(out, years, Units::km);
  EXPECT_EQ(out,
            "1 Jan - 4 Jan: 2027 42 km in 1:48, 2026 61 km (-31%), 2025 12 km (+250%)\n"
            "\n"
            "Year                      Days  Rides  Distance  Time  2027 against it\n"
            "2027  2027-01-01 to 2027-01-04      2  42.00 km  1:48\n"
            "2026  2026-01-01 to 2026-01-04      2  61.00 km  2:00             -31%\n"
            "2025  2025-01-01 to 2025-01-04      1  12.00 km  0:30            +250%\n");
}

TEST(YearCompare, ALeapDayStandsFor28FebruaryAndAnEmptyYearHasNoChange) {
  const std::vector<RideDay> days = days_of(
      {ride({2028, 2, 29}, 100, 10), ride({2027, 2, 28}, 50, 10), ride({2027, 3, 1}, 70, 10)});
  // 2027 has no 29 February, so its window ends on the 28th; the 7.0 of 1 March must stay out,
  // leaving 5.0 and not 12.0. 2026 has no rides, and a base of zero gives no percentage at all.
  const auto years = window_years(days, {2028, 2, 1}, {2028, 2, 29}, 2026);
  ASSERT_EQ(years.size(), 3u);
  EXPECT_EQ(iso_date_text(years[1].to), "2027-02-28");
  EXPECT_EQ(years[1].distance, 5.0);
  EXPECT_EQ(years[2].distance, 0.0);
  EXPECT_EQ(window_words(years[0].from, years[0].to), "1 Feb - 29 Feb");
  EXPECT_EQ(change_percent(10, 5), 100);
  EXPECT_FALSE(change_percent(10, 0));
  std::string out;
  append_window_comparison(out, years, Units::mi);
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "1 Feb - 29 Feb: 2028 10 mi in 0:06, 2027 5 mi (+100%), 2026 0 mi");
}

TEST(YearCompare, GeneratedLogsAgainstPlainSums) {
  const std::vector<MadeRide> rides = generated_rides(2019, 2024, {2021}, 9);
  const std::vector<RideDay> days = days_of(rides);
  // The windows take in a leap day, the end of a year and a single day. Only the first pair spells
  // out its type, and the list's element type is deduced from it, so it can't be dropped.
  for (const auto& [from, to] : {std::pair<CalendarDate, CalendarDate>{{2024, 1, 1}, {2024, 2, 29}},
                                 {{2024, 12, 20}, {2024, 12, 31}},
                                 {{2024, 3, 1}, {2024, 3, 1}}}) {
    const auto years = window_years(days, from, to, 2019);
    ASSERT_EQ(years.size(), 6u);
    for (const WindowYear& year : years) {
      int tenths = 0;
      std::uint64_t count = 0;
      // A window ending on 29 February ends on the 28th in common years; other end days pass
      // through min unchanged. Divisibility by 4 is enough of a leap year rule for 2019 to 2024.
      const int last_day = std::min(to.day, to.month == 2 && year.year % 4 != 0 ? 28 : 31);
      const CalendarDate a{year.year, from.month, from.day}, b{year.year, to.month, last_day};
      for (const MadeRide& m : rides) {
        if (a <= m.date && m.date <= b) tenths += m.distance_tenths, ++count;
      }
      EXPECT_NEAR(year.distance, tenths / 10.0, 1e-3) << year.year;
      EXPECT_EQ(year.rides, count) << year.year;
    }
    EXPECT_EQ(years[3].rides, 0u);  // 2021
  }
}

TEST(YearCompare, MonthsOfTheCurrentYearStillToComeAreTheProjection) {
  // 2027 through 10 March: 690 km in 69 days, 10 km a day.
  std::vector<MadeRide> rides{ride({2027, 1, 15}, 3100, 100), ride({2027, 2, 10}, 2800, 100),
                              ride({2027, 3, 10}, 1000, 100), ride({2026, 4, 2}, 1500, 100),
                              ride({2026, 3, 30}, 500, 100)};
  // Days gone are 31 + 28 + 10 = 69. January and February are over and keep their own sums, March
  // is its rides plus the pace for the 21 days left, and from April on it is pace alone. In the
  // text * marks the month under way and ~ a projected figure; 310 against 50 is +520%.
  const auto months = month_comparison(days_of(rides), 2027, {2027, 3, 10});
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months[0].year.distance, 310.0);
  EXPECT_FALSE(months[0].year.projected);
  EXPECT_TRUE(months[2].year.to_date);
  EXPECT_NEAR(months[2].year.distance, 100.0 + 21 * 10.0, 1e-9);  // 21 days of March to come
  EXPECT_EQ(months[2].before.distance, 50.0);
  EXPECT_TRUE(months[3].year.projected);
  EXPECT_NEAR(months[3].year.distance, 300.0, 1e-9);  // 30 days of April
  EXPECT_NEAR(months[4].year.distance, 310.0, 1e-9);
  EXPECT_EQ(months[3].before.distance, 150.0);
  std::string out;
  append_month_comparison(out, months, 2027, Units::km);
  EXPECT_NE(out.find("Mar     *310.00 km   50.00 km   +520%\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Apr     ~300.00 km  150.00 km   +100%\n"), std::string::npos) << out;
  // The months add up to where the pace ends: 10 km a day of 365.
  EXPECT_NE(out.find("Total  ~3650.00 km  200.00 km  +1725%\n* the rides through today"),
            std::string::npos)
      << out;
  // A year gone by has no projection.
  for (const MonthComparison& month : month_comparison(days_of(rides), 2026, {2027, 3, 10})) {
    EXPECT_FALSE(month.year.projected || month.year.to_date);
  }
}

int stats(MemoryCommandHost& host, std::vector<std::string_view> args) {
  // The command word goes in front because run_command_line parses the whole line. The list is
  // taken by value, so the caller's stays as it was.
  args.insert(args.begin(), "stats");
  return run_command_line<stats_options, run_stats>(host, args);
}

TEST(StatsCompare, TheYearSoFarAgainstEachYearOfTheLog) {
  MemoryCommandHost host;  // today 2027-01-04
  // The ride of 5 June 2026 is among the head's six rides but lies outside 1 to 4 January, so 2026
  // shows 30 + 31 = 61 km. Without --from or --year the window runs from 1 January to the host's
  // today.
  host.memory.files["RideInfo.dat"] = log_text(
      {ride({2025, 1, 3}, 120, 50), ride({2026, 1, 1}, 300, 100), ride({2026, 1, 4}, 310, 100),
       ride({2026, 6, 5}, 500, 100), ride({2027, 1, 2}, 200, 80), ride({2027, 1, 4}, 220, 100)});
  EXPECT_EQ(stats(host, {"--compare"}), 0) << host.errors;
  EXPECT_EQ(host.output.substr(0, host.output.find("\n\nYear")),
            "6 rides of RideInfo.dat, 2025-01-03 to 2027-01-04\n"
            "\n"
            "1 Jan - 4 Jan: 2027 42 km in 1:48, 2026 61 km (-31%), 2025 12 km (+250%)");
  // The years start at the log's first: no 2024 of zeros.
  EXPECT_EQ(host.output.find("\n2024 "), std::string::npos) << host.output;
  // A copied host brings along the output already written, so it is cleared before the next run. A
  // tag that no ride carries is no error: the run gives 0 and reports 0 rides.
  MemoryCommandHost months = host;
  months.output.clear();
  EXPECT_EQ(stats(months, {"--compare", "--year", "2026", "--tag", "#nothing"}), 0);
  EXPECT_NE(months.output.find("0 rides of RideInfo.dat, with #nothing\n"), std::string::npos)
      << months.output;
  // Both are refused with exit code 2: weekly periods together with --compare, and a window that
  // crosses from one year into the next.
  for (const std::vector<std::string_view>& refused :
       {std::vector<std::string_view>{"--compare", "--by", "week"},
        {"--compare", "--from", "2026-12-01", "--to", "2027-01-04"}}) {
    MemoryCommandHost bad = host;
    EXPECT_EQ(stats(bad, refused), 2) << refused.back();
    EXPECT_NE(bad.errors.find("--compare"), std::string::npos) << bad.errors;
  }
}

MemoryCommandHost compare_log() {
  // Each call gives a fresh host, so runs don't mix their output or settings. The log holds 12 km
  // in 2025, 30 + 31 + 50 = 111 in 2026 and 42 in 2027.
  MemoryCommandHost host;  // today 2027-01-04
  host.memory.files["RideInfo.dat"] = log_text(
      {ride({2025, 1, 3}, 120, 50), ride({2026, 1, 1}, 300, 100), ride({2026, 1, 4}, 310, 100),
       ride({2026, 6, 5}, 500, 100), ride({2027, 1, 2}, 200, 80), ride({2027, 1, 4}, 220, 100)});
  return host;
}

TEST(StatsCompare, TheWindowAsCsvAndJsonKeepsPlainNumbers) {
  MemoryCommandHost csv = compare_log();
  EXPECT_EQ(stats(csv, {"--compare", "--format", "csv"}), 0) << csv.errors;
  EXPECT_EQ(csv.output,
            "year,from,to,rides,distance,time,change_percent\r\n"
            "2027,2027-01-01,2027-01-04,2,42.00,1.80,\r\n"
            "2026,2026-01-01,2026-01-04,2,61.00,2.00,-31\r\n"
            "2025,2025-01-01,2025-01-04,1,12.00,0.50,250\r\n");
  MemoryCommandHost json = compare_log();
  json.settings["VELOTRAK_UNITS"] = "mi";
  // --from drops the ride of 1 January 2026, so 31.0 is left and 42 / 31 gives 35% more. The end
  // of the window, not given, is today. The mi setting changes the unit's name only; 42.0 is not
  // converted.
  EXPECT_EQ(stats(json, {"--compare", "--format", "json", "--from", "2027-01-02"}), 0)
      << json.errors;
  const nlohmann::json parsed = nlohmann::json::parse(json.output);
  EXPECT_EQ(parsed["units"]["distance"], "mi");
  EXPECT_EQ(parsed["from"], "2027-01-02");
  EXPECT_EQ(parsed["files"], nlohmann::json::parse(R"(["RideInfo.dat"])"));
  EXPECT_EQ(parsed["years"], nlohmann::json::parse(R"([
      {"year": 2027, "from": "2027-01-02", "to": "2027-01-04", "rides": 2, "distance": 42.0,
       "time": 1.8, "change_percent": null},
      {"year": 2026, "from": "2026-01-02", "to": "2026-01-04", "rides": 1, "distance": 31.0,
       "time": 1.0, "change_percent": 35},
      {"year": 2025, "from": "2025-01-02", "to": "2025-01-04", "rides": 1, "distance": 12.0,
       "time": 0.5, "change_percent": 250}])"));
}

TEST(StatsCompare, TheMonthsAsCsvAndJsonMarkTheProjectionByAField) {
  // 2027 through 4 January: 42 km in 4 days, 10.5 km a day.
  MemoryCommandHost csv = compare_log();
  EXPECT_EQ(stats(csv, {"--compare", "--year", "2027", "--format", "csv"}), 0) << csv.errors;
  const std::string head =
      "month,rides,distance,projected,to_date,rides_before,distance_before,change_percent\r\n";
  // January is 42 + 27 * 10.5 = 325.50, which is 434% more than 61; February is 28 * 10.5 =
  // 294.00. The rides column counts rides made, so projected months have 0. The total is 365 *
  // 10.5 = 3832.50, with both flags true since it mixes ridden and projected distance.
  EXPECT_EQ(csv.output.substr(0, csv.output.find("2027-03")),
            head +
                "2027-01,2,325.50,false,true,2,61.00,434\r\n"
                "2027-02,0,294.00,true,false,0,0.00,\r\n");
  EXPECT_NE(csv.output.find("\r\n2027-06,0,315.00,true,false,1,50.00,530\r\n"), std::string::npos)
      << csv.output;
  EXPECT_EQ(csv.output.substr(csv.output.rfind("\r\ntotal")),
            "\r\ntotal,2,3832.50,true,true,3,111.00,3353\r\n");
  // A year gone by: its rides only, nothing projected.
  MemoryCommandHost json = compare_log();
  EXPECT_EQ(stats(json, {"--compare", "--year", "2026", "--format", "json"}), 0) << json.errors;
  const nlohmann::json parsed = nlohmann::json::parse(json.output);
  EXPECT_EQ(parsed["year"], 2026);
  EXPECT_EQ(parsed["units"]["time"], "h");
  ASSERT_EQ(parsed["months"].size(), 12u);
  EXPECT_EQ(parsed["months"][0], nlohmann::json::parse(R"({"month": "2026-01", "rides": 2,
      "distance": 61.0, "projected": false, "to_date": false, "rides_before": 1,
      "distance_before": 12.0, "change_percent": 408})"));
  EXPECT_EQ(parsed["months"][5]["change_percent"], nullptr);
  EXPECT_EQ(parsed["total"], nlohmann::json::parse(R"({"rides": 3, "distance": 111.0,
      "projected": false, "to_date": false, "rides_before": 1, "distance_before": 12.0,
      "change_percent": 825})"));
  // 2024 is before the log: its figures are null, not 0.
  MemoryCommandHost before = compare_log();
  EXPECT_EQ(stats(before, {"--compare", "--year", "2025", "--format", "json"}), 0) << before.errors;
  const nlohmann::json early = nlohmann::json::parse(before.output);
  EXPECT_EQ(early["months"][0]["distance_before"], nullptr);
  EXPECT_EQ(early["total"]["rides_before"], nullptr);
  EXPECT_EQ(early["total"]["distance"], 12.0);
}

// A year before the log's first dated ride has no rides logged: "-", not
// 0.00 km a month; the log's first year is counted from 1 January.
TEST(StatsCompare, AYearBeforeTheLogIsNotShownAsZeros) {
  MemoryCommandHost host;
  host.memory.files["RideInfo.dat"] = log_text(
      {ride({2024, 3, 5}, 300, 100), ride({2024, 12, 1}, 200, 80), ride({2025, 3, 9}, 150, 60)});
  EXPECT_EQ(stats(host, {"--compare", "--year", "2024"}), 0) << host.errors;
  EXPECT_EQ(host.output.substr(host.output.find("Month")),
            "Month      2024  2023  Change\n"
            "Jan     0.00 km     -       -\n"
            "Feb     0.00 km     -       -\n"
            "Mar    30.00 km     -       -\n"
            "Apr     0.00 km     -       -\n"
            "May     0.00 km     -       -\n"
            "Jun     0.00 km     -       -\n"
            "Jul     0.00 km     -       -\n"
            "Aug     0.00 km     -       -\n"
            "Sep     0.00 km     -       -\n"
            "Oct     0.00 km     -       -\n"
            "Nov     0.00 km     -       -\n"
            "Dec    20.00 km     -       -\n"
            "Total  50.00 km     -       -\n");
  MemoryCommandHost next = host;
  next.output.clear();
  EXPECT_EQ(stats(next, {"--compare", "--year", "2025"}), 0);
  // 2024 is now the year before and is logged, so January compares 0.00 km with 0.00 km, and only
  // the change is a dash because there is nothing to divide by.
  EXPECT_NE(next.output.find("Mar    15.00 km  30.00 km    -50%\n"), std::string::npos)
      << next.output;
  EXPECT_NE(next.output.find("Jan     0.00 km   0.00 km       -\n"), std::string::npos)
      << next.output;
  // With no dated ride chosen, no year is logged.
  for (const MonthComparison& month : month_comparison({}, 2027, {2027, 1, 4})) {
    // Although today lies in 2027, nothing is projected: without rides there is no pace to carry
    // forward.
    EXPECT_FALSE(month.year.logged || month.before.logged || month.year.projected);
  }
}

}  // namespace
}  // namespace velotrak
