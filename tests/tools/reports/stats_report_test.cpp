/*
 * Pins the text, CSV and JSON statistics reports and the distance chart against expected output,
 * written out in full or in part. A test fills a RideTotals with made-up rides, or lists period
 * figures directly, hands them to a writer and compares the string that comes back. The writers
 * append to the caller's string, so one that is used for a second report is cleared first. Several
 * tests share the five rides of fixture_totals, and changing one ride there changes the expected
 * figures in each of them.
 */
#include "tools/reports/stats_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace velotrak {
namespace {

using nlohmann::json;

RideRecord ride(std::string date, Single max_speed, Single distance, Single time) {
  RideRecord record;
  record.date = std::move(date);
  record.max_speed = max_speed;
  record.trip_distance = distance;
  record.total_time = time;
  return record;
}

// Two rides in June 1991, one in July, one undated that is the fastest and
// as long as the longest, one in January 1992 without time; two of them
// tell their climbing.
RideTotals fixture_totals(PeriodKind by = PeriodKind::month) {
  RideTotals totals(by);
  // The rides stand out of date order, January 1992 first, so sorted periods can't come from the
  // order of adding. Each date is written in a different style. An empty climb means the ride told
  // none, and a period without one shows a dash, as July 1991 does.
  const struct {
    RideRecord ride;
    std::optional<double> climb_m;
  } rides[] = {{ride("1992-01-03", 20.0f, 0.0f, 0.0f), {}},
               {ride("6-12-91", 30.5f, 20.25f, 1.5f), 300.0},
               {ride("7.4.91", 28.0f, 12.5f, 1.0f), {}},
               {ride("6/20/1991", 25.0f, 40.0f, 2.0f), 152.4},
               {ride("sometime", 35.0f, 40.0f, 2.5f), {}}};
  for (const auto& r : rides) totals.add(r.ride, read_ride_date(r.ride.date), r.climb_m);
  return totals;
}

RideSelection files(std::string file) { return RideSelection{{std::move(file)}, {}, {}, {}}; }

const char kHead[] = "5 rides of RideInfo.dat, 1991-06-12 to 1992-01-03";

// U+2588 takes three bytes in UTF-8, so the text is built by appending; the string constructor
// that hashes uses can repeat a single char only. The count is of columns on screen, not of bytes:
// blocks(23) is 69 bytes long.
std::string blocks(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\u2588";
  return text;
}

std::string hashes(int count) { return std::string(static_cast<std::size_t>(count), '#'); }

// The totals count the undated ride and the table doesn't: 112.75 km against 60.25 + 12.50 =
// 72.75. Months between the first and last dated ride get a row even without rides, and a period
// without time has a dash for its average, though January 1992 still shows its top speed. In a
// width of 40 the text before a bar takes 17 columns and leaves 23 for the longest; July gets
// 12.50 / 60.25 * 23 = 4.77, four full blocks and six eighths.
TEST(StatsReport, TextHasTheHeadTheTotalsTheTableAndTheChartWithUnits) {
  std::string out = "kept ";
  append_stats_text(out, fixture_totals(), kHead, TextForm{40, true, Units::km});
  // clang-format off
  EXPECT_EQ(out,
            "kept 5 rides of RideInfo.dat, 1991-06-12 to 1992-01-03\n"
            "\n"
            "Undated rides:  1\n"
            "Distance:       112.75 km\n"
            "Time:           7:00\n"
            "Average speed:  16.1 km/h\n"
            "Max speed:      35.0 km/h\n"
            "Climb:          452 m\n"
            "Longest ride:   40.00 km on 1991-06-20\n"
            "First date:     1991-06-12\n"
            "Last date:      1992-01-03\n"
            "\n"
            "Month    Rides  Distance  Time  Avg speed  Max speed  Climb\n"
            "1991-06      2  60.25 km  3:30  17.2 km/h  30.5 km/h  452 m\n"
            "1991-07      1  12.50 km  1:00  12.5 km/h  28.0 km/h      -\n"
            "1991-08      0   0.00 km  0:00          -          -      -\n"
            "1991-09      0   0.00 km  0:00          -          -      -\n"
            "1991-10      0   0.00 km  0:00          -          -      -\n"
            "1991-11      0   0.00 km  0:00          -          -      -\n"
            "1991-12      0   0.00 km  0:00          -          -      -\n"
            "1992-01      1   0.00 km  0:00          -  20.0 km/h      -\n"
            "\n"
            "Distance per month\n"
            "1991-06 60.25 km " + blocks(23) + "\n"
            "1991-07 12.50 km " + blocks(4) + "\u258a\n"
            "1991-08  0.00 km\n"
            "1991-09  0.00 km\n"
            "1991-10  0.00 km\n"
            "1991-11  0.00 km\n"
            "1991-12  0.00 km\n"
            "1992-01  0.00 km\n");
}
// clang-format on

// A log kept in miles: the same numbers, with the units of miles and the
// climbing in feet; CSV and JSON keep plain numbers, JSON names the units.
TEST(StatsReport, MilesShowMilesMphAndFeet) {
  // The climb is given in metres and converted for the output: 452.4 / 0.3048 is 1484.25, shown as
  // 1484 ft. Distances and speeds only change their unit's name, so 112.75 stays 112.75.
  std::string out;
  append_stats_text(out, fixture_totals(PeriodKind::year), kHead, TextForm{80, false, Units::mi});
  EXPECT_EQ(out.substr(0, out.find("\n\nDistance per year")),
            "5 rides of RideInfo.dat, 1991-06-12 to 1992-01-03\n"
            "\n"
            "Undated rides:  1\n"
            "Distance:       112.75 mi\n"
            "Time:           7:00\n"
            "Average speed:  16.1 mph\n"
            "Max speed:      35.0 mph\n"
            "Climb:          1484 ft\n"
            "Longest ride:   40.00 mi on 1991-06-20\n"
            "First date:     1991-06-12\n"
            "Last date:      1992-01-03\n"
            "\n"
            "Year  Rides  Distance  Time  Avg speed  Max speed    Climb\n"
            "1991      3  72.75 mi  4:30   16.2 mph   30.5 mph  1484 ft\n"
            "1992      1   0.00 mi  0:00          -   20.0 mph        -");
  std::string csv;
  append_stats_csv(csv, fixture_totals(PeriodKind::year), Units::mi);
  EXPECT_EQ(csv,
            "period,rides,distance,time,average_speed,max_speed,climb\r\n"
            "1991,3,72.75,4.50,16.17,30.5,1484\r\n"
            "1992,1,0.00,0.00,,20,\r\n"
            "total,5,112.75,7.00,16.11,35,1484\r\n");
  std::string json_text;
  append_stats_json(json_text, fixture_totals(PeriodKind::year), files("RideInfo.dat"), Units::mi);
  EXPECT_EQ(json::parse(json_text)["units"],
            json::parse(R"({"distance": "mi", "speed": "mph", "time": "h", "climb": "ft"})"));
  EXPECT_EQ(json::parse(json_text)["climb"], 1484);
}

// Time is in decimal hours, 3.50 where the text report has 3:30, and a missing value is an empty
// field, not a dash. The total line counts the undated ride too, so it exceeds the sum of the
// period lines: 5 rides against 2 + 1 + 1 = 4.
TEST(StatsReport, CsvHasAPeriodLinePerPeriodThenTheTotal) {
  std::string out;
  append_stats_csv(out, fixture_totals(), Units::km);
  EXPECT_EQ(out,
            "period,rides,distance,time,average_speed,max_speed,climb\r\n"
            "1991-06,2,60.25,3.50,17.21,30.5,452\r\n"
            "1991-07,1,12.50,1.00,12.50,28,\r\n"
            "1991-08,0,0.00,0.00,,,\r\n"
            "1991-09,0,0.00,0.00,,,\r\n"
            "1991-10,0,0.00,0.00,,,\r\n"
            "1991-11,0,0.00,0.00,,,\r\n"
            "1991-12,0,0.00,0.00,,,\r\n"
            "1992-01,1,0.00,0.00,,20,\r\n"
            "total,5,112.75,7.00,16.11,35,452\r\n");
}

// The whole text is compared, because parsing would lose the member order and turn 7.00 into 7.
// The parsed checks then show that it is valid JSON and that the missing average is a real null,
// not a string.
TEST(StatsReport, JsonIsOneObjectWithNullForAnAverageWithoutTime) {
  std::string out;
  const RideSelection selection{{"RideInfo.dat", "BIKE.91"}, {"commute"}, {"#indoor"}, {}};
  append_stats_json(out, fixture_totals(PeriodKind::year), selection, Units::km);
  EXPECT_EQ(out,
            "{\n"
            "  \"files\": [\"RideInfo.dat\", \"BIKE.91\"],\n"
            "  \"with_tags\": [\"commute\"],\n"
            "  \"without_tags\": [\"#indoor\"],\n"
            "  \"units\": {\"distance\": \"km\", \"speed\": \"km/h\", \"time\": \"h\", "
            "\"climb\": \"m\"},\n"
            "  \"rides\": 5,\n"
            "  \"distance\": 112.75,\n"
            "  \"time\": 7.00,\n"
            "  \"average_speed\": 16.11,\n"
            "  \"max_speed\": 35,\n"
            "  \"climb\": 452,\n"
            "  \"undated\": 1,\n"
            "  \"periods\": [\n"
            "    {\"period\": \"1991\", \"rides\": 3, \"distance\": 72.75, \"time\": 4.50, "
            "\"average_speed\": 16.17, \"max_speed\": 30.5, \"climb\": 452},\n"
            "    {\"period\": \"1992\", \"rides\": 1, \"distance\": 0.00, \"time\": 0.00, "
            "\"average_speed\": null, \"max_speed\": 20, \"climb\": null}\n"
            "  ]\n"
            "}\n");
  const json parsed = json::parse(out);
  EXPECT_EQ(parsed["periods"][1]["average_speed"], nullptr);
  EXPECT_EQ(parsed["periods"][0]["rides"], 3);
}

// A sum over nothing is zero, but an average, a maximum or a longest ride has no value: a dash in
// text, an empty field in CSV, null in JSON. The CSV still has its total line.
TEST(StatsReport, NoRidesGiveZeroSumsAndMissingFigures) {
  const RideTotals empty;
  std::string text;
  append_stats_text(text, empty, "x.dat", TextForm{80, true, Units::km});
  EXPECT_EQ(text.substr(0, text.find('\n')), "x.dat");
  EXPECT_NE(text.find("Average speed:  -\n"), std::string::npos);
  EXPECT_NE(text.find("Longest ride:   -\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 17), "\nNo dated rides.\n");

  std::string csv;
  append_stats_csv(csv, empty, Units::km);
  EXPECT_EQ(csv,
            "period,rides,distance,time,average_speed,max_speed,climb\r\n"
            "total,0,0.00,0.00,,,\r\n");

  std::string out;
  append_stats_json(out, empty, files("x.dat"), Units::km);
  const json parsed = json::parse(out);
  EXPECT_EQ(parsed["rides"], 0);
  EXPECT_EQ(parsed["average_speed"], nullptr);
  EXPECT_EQ(parsed["max_speed"], nullptr);
  EXPECT_EQ(parsed["periods"], json::array());
}

TEST(StatsReport, JsonFileNameIsEscapedAndValidUtf8) {
  // A quote, a backslash, a control byte, a lone code page 437 byte (0x82)
  // and a well-formed UTF-8 ü.
  std::string out;
  // The lone 0x82 is not valid UTF-8 and is taken as code page 437, where it is é (U+00E9), while
  // the pair C3 BC stays ü. The quote, backslash and control byte must come back unchanged after
  // parsing.
  append_stats_json(out, RideTotals{}, files("my \"rides\"\\\x01\x82\xc3\xbc.dat"), Units::km);
  EXPECT_EQ(json::parse(out)["files"][0], "my \"rides\"\\\x01\u00e9\u00fc.dat");
}

TEST(StatsReport, TextNeverPassesControlBytesToTheTerminal) {
  RideTotals totals;
  // This date can't be read, so the report shows it as stored for the longest ride, which brings
  // its raw bytes into the output. The literal is split after \x9b because a hex escape takes in
  // every hex digit that follows, and 31 would become part of it.
  totals.add(
      ride("\x1b[2J\x9b"
           "31m6-12-91",
           1.0f, 5.0f, 1.0f));
  // An OSC title sequence, and a CSI as the UTF-8 C1 control U+009B.
  const std::string name =
      "\x1b]0;title\x07\xc2\x9b"
      "1m.dat";
  for (const bool utf8 : {true, false}) {
    std::string out;
    append_stats_text(out, totals, name, TextForm{80, utf8, Units::km});
    for (const char c : out) {
      // The cast comes first because char may be signed: a byte such as 0xE2 would then be
      // negative and fail the comparison with 0x20.
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte == '\n' || byte >= 0x20) << "utf8 " << utf8 << ": byte " << int{byte};
      if (!utf8) {
        EXPECT_LT(byte, 0x80);
      }
    }
    EXPECT_EQ(out.find("\xc2\x9b"), std::string::npos);
    if (utf8) {
      // Shown as the screen shows them: ESC as an arrow, 0x9B as a cent sign.
      EXPECT_NE(out.find("\u2190[2J\u00a2"
                         "31m6-12-91"),
                std::string::npos);
    } else {
      EXPECT_EQ(out.substr(0, out.find('\n')), "?]0;title??1m.dat");
    }
  }
}

TEST(StatsReport, ChartScalesToTheWidthWithBlocksOrHashes) {
  // The longest distance fills the bar and the others are scaled to it. In 15 columns 37.5 of 100
  // gives 5.625: five blocks and a five-eighths block, or six hashes after rounding. In 65 columns
  // it gives 24.375, so 24 hashes. The 0.1 would round to nothing but gets the smallest mark, and
  // zero gets neither a bar nor a trailing blank.
  const std::vector<PeriodFigures> periods = {
      {"1991", {1, 100.0, 1.0, 1.0f}},
      {"1992", {1, 37.5, 1.0, 1.0f}},
      {"1993", {1, 0.1, 1.0, 1.0f}},  // tiny, still one mark
      {"1994", {1, 0.0, 1.0, 1.0f}},  // nothing
  };
  // Key, blank, nine-column distance, blank: 15 columns before the bar.
  const struct {
    int width;
    bool utf8;
    std::vector<std::string> bars;
  } cases[] = {
      {80, true, {blocks(65), blocks(24) + "\u258d", "\u258f"}},
      {80, false, {hashes(65), hashes(24), hashes(1)}},
      {30, true, {blocks(15), blocks(5) + "\u258b", "\u258f"}},
      {30, false, {hashes(15), hashes(6), hashes(1)}},
      // Narrower than the text before the bar: the bar keeps 10 columns.
      {8, true, {blocks(10), blocks(3) + "\u258a", "\u258f"}},
      {8, false, {hashes(10), hashes(4), hashes(1)}},
  };
  for (const auto& c : cases) {
    std::string out;
    append_distance_chart(out, periods, TextForm{c.width, c.utf8, Units::km});
    EXPECT_EQ(out, "1991 100.00 km " + c.bars[0] + "\n" + "1992  37.50 km " + c.bars[1] + "\n" +
                       "1993   0.10 km " + c.bars[2] + "\n" + "1994   0.00 km\n")
        << "width " << c.width << (c.utf8 ? " blocks" : " hashes");
  }
}

// ISO weeks run from Monday to Sunday, and 3 January 1992 lies in week 1 of 1992. Weeks without
// rides are still written, so W26 stands between W25 and W27.
TEST(StatsReport, WeekPeriodsAreKeyedByIsoWeek) {
  std::string out;
  append_stats_csv(out, fixture_totals(PeriodKind::week), Units::km);
  // 1991 has 52 weeks: W24 to W52 and 1992-W01 are 30 lines.
  EXPECT_EQ(out.substr(0, out.find("1991-W28")),
            "period,rides,distance,time,average_speed,max_speed,climb\r\n"
            "1991-W24,1,20.25,1.50,13.50,30.5,300\r\n"
            "1991-W25,1,40.00,2.00,20.00,25,152\r\n"
            "1991-W26,0,0.00,0.00,,,\r\n"
            "1991-W27,1,12.50,1.00,12.50,28,\r\n");
  EXPECT_EQ(out.substr(out.find("1991-W52")),
            "1991-W52,0,0.00,0.00,,,\r\n"
            "1992-W01,1,0.00,0.00,,20,\r\n"
            "total,5,112.75,7.00,16.11,35,452\r\n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1 + 30 + 1);
}

// A range names its dates and not the undated rides, which no range holds.
TEST(StatsReport, ARangeIsNamedInEveryForm) {
  // Only the ride of 20 June counts: 12 June is before the range, and "sometime" has no date to
  // compare. July still gets its row because the range reaches to its end, whereas the first and
  // last date tell the days ridden, not the ends of the range.
  RideTotals totals(PeriodKind::month,
                    DateRange{CalendarDate{1991, 6, 15}, CalendarDate{1991, 7, 31}});
  for (const RideRecord& r :
       {ride("6-12-91", 30.5f, 20.25f, 1.5f), ride("6/20/1991", 25.0f, 40.0f, 2.0f),
        ride("sometime", 35.0f, 40.0f, 2.5f)}) {
    totals.add(r);
  }
  const RideSelection selection{{"RideInfo.dat"}, {}, {}, totals.range()};
  std::string text;
  append_stats_text(text, totals, "1 ride of RideInfo.dat, 1991-06-15 to 1991-07-31",
                    TextForm{40, false, Units::km});
  EXPECT_EQ(text,
            "1 ride of RideInfo.dat, 1991-06-15 to 1991-07-31\n"
            "\n"
            "Distance:       40.00 km\n"
            "Time:           2:00\n"
            "Average speed:  20.0 km/h\n"
            "Max speed:      25.0 km/h\n"
            "Climb:          -\n"
            "Longest ride:   40.00 km on 1991-06-20\n"
            "First date:     1991-06-20\n"
            "Last date:      1991-06-20\n"
            "\n"
            "Month    Rides  Distance  Time  Avg speed  Max speed  Climb\n"
            "1991-06      1  40.00 km  2:00  20.0 km/h  25.0 km/h      -\n"
            "1991-07      0   0.00 km  0:00          -          -      -\n"
            "\n"
            "Distance per month\n"
            "1991-06 40.00 km #######################\n"
            "1991-07  0.00 km\n");

  std::string out;
  append_stats_json(out, totals, selection, Units::km);
  const json parsed = json::parse(out);
  EXPECT_EQ(parsed["from"], "1991-06-15");
  EXPECT_EQ(parsed["to"], "1991-07-31");
  EXPECT_FALSE(parsed.contains("undated"));
  ASSERT_EQ(parsed["periods"].size(), 2u);
  EXPECT_EQ(parsed["periods"][1]["rides"], 0);
  EXPECT_EQ(parsed["periods"][1]["max_speed"], nullptr);

  // Open at one end: only that end is named.
  const RideTotals open(PeriodKind::month, DateRange{CalendarDate{2030, 1, 1}, std::nullopt});
  text.clear();
  append_stats_text(text, open, "0 rides of RideInfo.dat, from 2030-01-01",
                    TextForm{40, false, Units::km});
  // 26 is the length of this ending with both its line ends. A range without rides has its own
  // message, unlike the "No dated rides." of totals without a range.
  EXPECT_EQ(text.substr(text.size() - 26), "\nNo rides in these dates.\n");
  out.clear();
  const RideSelection to_1991{{"x"}, {}, {}, DateRange{std::nullopt, CalendarDate{1991, 1, 1}}};
  append_stats_json(out, RideTotals(PeriodKind::year, to_1991.range), to_1991, Units::km);
  EXPECT_FALSE(json::parse(out).contains("from"));
  EXPECT_EQ(json::parse(out)["to"], "1991-01-01");
}

// The undated ride wins with 50 km against 10, so the longest ride isn't limited to dated ones. In
// fixture_totals the undated ride only ties at 40 km, and there the dated one, added before it, is
// shown.
TEST(StatsReport, TheLongestRideWithoutADateItCanReadShowsTheDateAsStored) {
  RideTotals totals;
  totals.add(ride("6-12-91", 1.0f, 10.0f, 1.0f));
  totals.add(ride("Easter '91", 1.0f, 50.0f, 1.0f));
  std::string text;
  append_stats_text(text, totals, "RideInfo.dat", TextForm{40, true, Units::km});
  EXPECT_NE(text.find("Longest ride:   50.00 km on Easter '91\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace velotrak
