/*
 * Compares the text, CSV and JSON reports, and the distance chart, with their expected output.
 * Rides built by a small helper are added to a RideTotals, whose constructor fixes the period and
 * the optional date range, and the finished totals are handed to an append function that writes at
 * the end of a string. A string used for a second report must therefore be cleared first. Expected
 * averages come from summed distance and summed time. The chart test skips RideTotals and passes
 * its periods directly, so that its bars rest on chosen distances alone.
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

// Sets only the fields the expected reports depend on. Odometer, stored average speed and comments
// stay as RideRecord creates them, so an average in a report has to come from distance and time.
RideRecord ride(std::string date, Single max_speed, Single distance, Single time) {
  RideRecord record;
  record.date = std::move(date);
  record.max_speed = max_speed;
  record.trip_distance = distance;
  record.total_time = time;
  return record;
}

// Two rides in June 1991, one in July, one undated that is the fastest and
// as long as the longest, one in January 1992 without time.
RideTotals fixture_totals(PeriodKind by = PeriodKind::month) {
  RideTotals totals(by);
  // The rides go in out of date order, the latest dated one first, so the ordered periods and the
  // first and last dates can't simply follow the order of adding.
  for (const RideRecord& r : {ride("1992-01-03", 20.0f, 0.0f, 0.0f),
                              ride("6-12-91", 30.5f, 20.25f, 1.5f),
                              ride("7.4.91", 28.0f, 12.5f, 1.0f),
                              ride("6/20/1991", 25.0f, 40.0f, 2.0f),
                              ride("sometime", 35.0f, 40.0f, 2.5f)}) {
    totals.add(r);
  }
  return totals;
}

// The full block takes three bytes in UTF-8, so the bar is built by appending a string; the count
// is in screen columns, not bytes.
std::string blocks(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\u2588";
  return text;
}

// One byte per column. The count must not be negative, as the cast would turn it into a huge
// length.
std::string hashes(int count) { return std::string(static_cast<std::size_t>(count), '#'); }

TEST(StatsReport, TextHasTheTotalsTheTableAndTheChart) {
  std::string out = "kept ";
  // The text already in the string must survive, as "kept " does. At width 40 the key, the
  // distance and two blanks take 14 columns, which leaves 26 for the longest bar. July gets 12.5 /
  // 60.25 * 26 = 5.39 columns: five full blocks and three eighths, U+258D. The table's distances
  // add up to 72.75 and not 112.75, because the undated 40 counts in the totals only.
  append_stats_text(out, fixture_totals(), "RideInfo.dat", 40, true);
  EXPECT_EQ(out,
            "kept File:           RideInfo.dat\n"
            "Rides:          5\n"
            "Undated rides:  1\n"
            "Distance:       112.75\n"
            "Time:           7.00\n"
            "Average speed:  16.11\n"
            "Max speed:      35.00\n"
            "Longest ride:   40.00 on 1991-06-20\n"
            "First date:     1991-06-12\n"
            "Last date:      1992-01-03\n"
            "\n"
            "Month    Rides  Distance  Time  Avg speed  Max speed\n"
            "1991-06      2     60.25  3.50      17.21      30.50\n"
            "1991-07      1     12.50  1.00      12.50      28.00\n"
            "1991-08      0      0.00  0.00          -          -\n"
            "1991-09      0      0.00  0.00          -          -\n"
            "1991-10      0      0.00  0.00          -          -\n"
            "1991-11      0      0.00  0.00          -          -\n"
            "1991-12      0      0.00  0.00          -          -\n"
            "1992-01      1      0.00  0.00          -      20.00\n"
            "\n"
            "Distance per month\n"
            "1991-06 60.25 " + blocks(26) + "\n"
            "1991-07 12.50 " + blocks(5) + "\u258d\n"
            "1991-08  0.00\n"
            "1991-09  0.00\n"
            "1991-10  0.00\n"
            "1991-11  0.00\n"
            "1991-12  0.00\n"
            "1992-01  0.00\n");
}

// A month without rides leaves both speed fields empty, while January 1992 has a ride but no time
// and so lacks only the average. Distance, time and average carry two decimals; the highest speed
// is written as short as it goes, 28 and not 28.00. The total's 35 comes from the undated ride,
// which has no period line.
TEST(StatsReport, CsvHasAPeriodLinePerPeriodThenTheTotal) {
  std::string out;
  append_stats_csv(out, fixture_totals());
  EXPECT_EQ(out,
            "period,rides,distance,time,average_speed,max_speed\r\n"
            "1991-06,2,60.25,3.50,17.21,30.5\r\n"
            "1991-07,1,12.50,1.00,12.50,28\r\n"
            "1991-08,0,0.00,0.00,,\r\n"
            "1991-09,0,0.00,0.00,,\r\n"
            "1991-10,0,0.00,0.00,,\r\n"
            "1991-11,0,0.00,0.00,,\r\n"
            "1991-12,0,0.00,0.00,,\r\n"
            "1992-01,1,0.00,0.00,,20\r\n"
            "total,5,112.75,7.00,16.11,35\r\n");
}

// The periods hold 3 + 1 rides against 5 at the top, the difference being the one under "undated".
// For 1991 the average is 72.75 / 4.5 = 16.1667, written 16.17.
TEST(StatsReport, JsonIsOneObjectWithNullForAnAverageWithoutTime) {
  std::string out;
  append_stats_json(out, fixture_totals(PeriodKind::year), "RideInfo.dat");
  EXPECT_EQ(out,
            "{\n"
            "  \"file\": \"RideInfo.dat\",\n"
            "  \"rides\": 5,\n"
            "  \"distance\": 112.75,\n"
            "  \"time\": 7.00,\n"
            "  \"average_speed\": 16.11,\n"
            "  \"max_speed\": 35,\n"
            "  \"undated\": 1,\n"
            "  \"periods\": [\n"
            "    {\"period\": \"1991\", \"rides\": 3, \"distance\": 72.75, \"time\": 4.50, "
            "\"average_speed\": 16.17, \"max_speed\": 30.5},\n"
            "    {\"period\": \"1992\", \"rides\": 1, \"distance\": 0.00, \"time\": 0.00, "
            "\"average_speed\": null, \"max_speed\": 20}\n"
            "  ]\n"
            "}\n");
  // The comparison above fixes the layout; parsing shows that the same bytes are well-formed JSON
  // and that null and the counts arrive as such, not as strings.
  const json parsed = json::parse(out);
  EXPECT_EQ(parsed["periods"][1]["average_speed"], nullptr);
  EXPECT_EQ(parsed["periods"][0]["rides"], 3);
}

// Without rides, counts and sums are 0, but a speed or a longest ride has no value: a dash in
// text, an empty field in CSV, null in JSON.
TEST(StatsReport, NoRidesGiveZeroSumsAndMissingFigures) {
  const RideTotals empty;
  std::string text;
  append_stats_text(text, empty, "x.dat", 80, true);
  EXPECT_NE(text.find("Rides:          0\n"), std::string::npos);
  EXPECT_NE(text.find("Average speed:  -\n"), std::string::npos);
  EXPECT_NE(text.find("Longest ride:   -\n"), std::string::npos);
  // 17 is the length of the expected ending, line ends included, so this also shows that nothing
  // follows the sentence, neither table nor chart.
  EXPECT_EQ(text.substr(text.size() - 17), "\nNo dated rides.\n");

  std::string csv;
  append_stats_csv(csv, empty);
  EXPECT_EQ(csv, "period,rides,distance,time,average_speed,max_speed\r\ntotal,0,0.00,0.00,,\r\n");

  std::string out;
  append_stats_json(out, empty, "x.dat");
  const json parsed = json::parse(out);
  EXPECT_EQ(parsed["rides"], 0);
  EXPECT_EQ(parsed["average_speed"], nullptr);
  EXPECT_EQ(parsed["max_speed"], nullptr);
  // The key stays, with an empty array, so a reader can loop over the periods without a special
  // case.
  EXPECT_EQ(parsed["periods"], json::array());
}

TEST(StatsReport, JsonFileNameIsEscapedAndValidUtf8) {
  // A quote, a backslash, a control byte, a lone code page 437 byte (0x82)
  // and a well-formed UTF-8 ü.
  std::string out;
  // JSON must be valid UTF-8, which a lone 0x82 is not. It has to become the character that code
  // page 437 gives it, é, while the two bytes of the ü are kept as one character.
  append_stats_json(out, RideTotals{}, "my \"rides\"\\\x01\x82\xc3\xbc.dat");
  EXPECT_EQ(json::parse(out)["file"], "my \"rides\"\\\x01\u00e9\u00fc.dat");
}

TEST(StatsReport, TextNeverPassesControlBytesToTheTerminal) {
  RideTotals totals;
  // The literal is split so that the hex escape ends at 9b and doesn't take in the digits 31. The
  // date can't be read, and as this is the longest ride its stored text is printed, which brings
  // the control bytes into the report.
  totals.add(ride("\x1b[2J\x9b" "31m6-12-91", 1.0f, 5.0f, 1.0f));
  // An OSC title sequence, and a CSI as the UTF-8 C1 control U+009B.
  const std::string name = "\x1b]0;title\x07\xc2\x9b" "1m.dat";
  for (const bool utf8 : {true, false}) {
    std::string out;
    append_stats_text(out, totals, name, 80, utf8);
    for (const char c : out) {
      // Where char is signed, bytes from 0x80 up are negative and would fail the comparison with
      // 0x20, so they are compared as unsigned.
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte == '\n' || byte >= 0x20) << "utf8 " << utf8 << ": byte " << int{byte};
      if (!utf8) {
        EXPECT_LT(byte, 0x80);
      }
    }
    // The loop lets bytes from 0x80 up pass one at a time in UTF-8 mode, so a control encoded in
    // two bytes has to be looked for as a pair.
    EXPECT_EQ(out.find("\xc2\x9b"), std::string::npos);
    if (utf8) {
      // Shown as the screen shows them: ESC as an arrow, 0x9B as a cent sign.
      EXPECT_NE(out.find("\u2190[2J\u00a2" "31m6-12-91"), std::string::npos);
    } else {
      // Without UTF-8 a question mark stands for each control. The two marks after "title" are the
      // 0x07 and the pair C2 9B, which counts as one character.
      EXPECT_NE(out.find("File:           ?]0;title??1m.dat\n"), std::string::npos);
    }
  }
}

TEST(StatsReport, ChartScalesToTheWidthWithBlocksOrHashes) {
  // The fields are rides, distance, time and highest speed. 100 is the longest distance and so
  // fills the bar; the others are easily worked out as a share of it.
  const std::vector<PeriodFigures> periods = {
      {"1991", {1, 100.0, 1.0, 1.0f}},
      {"1992", {1, 37.5, 1.0, 1.0f}},
      {"1993", {1, 0.1, 1.0, 1.0f}},  // tiny, still one mark
      {"1994", {1, 0.0, 1.0, 1.0f}},  // nothing
  };
  // Key, blank, six-column distance, blank: 12 columns before the bar.
  const struct {
    int width;
    bool utf8;
    std::vector<std::string> bars;
  } cases[] = {
      {80, true, {blocks(68), blocks(25) + "\u258c", "\u258f"}},
      {80, false, {hashes(68), hashes(26), hashes(1)}},
      {30, true, {blocks(18), blocks(6) + "\u258a", "\u258f"}},
      {30, false, {hashes(18), hashes(7), hashes(1)}},
      // Narrower than the text before the bar: the bar keeps 10 columns.
      {8, true, {blocks(10), blocks(3) + "\u258a", "\u258f"}},
      {8, false, {hashes(10), hashes(4), hashes(1)}},
  };
  // 37.5 is 0.375 of the longest bar. At width 80 that is 0.375 * 68 = 25.5 columns: 25 blocks and
  // a half block, or 26 hashes after rounding. At width 30 it is 6.75: six blocks and three
  // quarters, or 7 hashes. The 0.1 comes to less than one eighth at width 30, yet it is raised to
  // the smallest mark, so a ridden period can be told from an empty one. A distance of 0 gets no
  // bar and no blank after its number.
  for (const auto& c : cases) {
    std::string out;
    append_distance_chart(out, periods, c.width, c.utf8);
    EXPECT_EQ(out, "1991 100.00 " + c.bars[0] + "\n" +
                   "1992  37.50 " + c.bars[1] + "\n" +
                   "1993   0.10 " + c.bars[2] + "\n" +
                   "1994   0.00\n")
        << "width " << c.width << (c.utf8 ? " blocks" : " hashes");
  }
}

// The dated rides of June and July fall on 12 June (W24), 20 June (W25) and 4 July (W27), so W26
// appears as a line of zeros between them.
TEST(StatsReport, WeekPeriodsAreKeyedByIsoWeek) {
  std::string out;
  append_stats_csv(out, fixture_totals(PeriodKind::week));
  // 1991 has 52 weeks: W24 to W52 and 1992-W01 are 30 lines.
  EXPECT_EQ(out.substr(0, out.find("1991-W28")),
            "period,rides,distance,time,average_speed,max_speed\r\n"
            "1991-W24,1,20.25,1.50,13.50,30.5\r\n"
            "1991-W25,1,40.00,2.00,20.00,25\r\n"
            "1991-W26,0,0.00,0.00,,\r\n"
            "1991-W27,1,12.50,1.00,12.50,28\r\n");
  EXPECT_EQ(out.substr(out.find("1991-W52")),
            "1991-W52,0,0.00,0.00,,\r\n"
            "1992-W01,1,0.00,0.00,,20\r\n"
            "total,5,112.75,7.00,16.11,35\r\n");
  // Each line ends in CR LF and so holds one '\n': the header, 29 weeks of 1991 with the one of
  // 1992, and the total.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1 + 30 + 1);
}

// A range names its dates and not the undated rides, which no range holds.
TEST(StatsReport, ARangeIsNamedInEveryForm) {
  // The range starts in the middle of June, so the ride of 12 June is left out although its month
  // is shown. Of the three rides only the one of 20 June counts.
  RideTotals totals(PeriodKind::month, DateRange{CalendarDate{1991, 6, 15}, CalendarDate{1991, 7, 31}});
  for (const RideRecord& r : {ride("6-12-91", 30.5f, 20.25f, 1.5f), ride("6/20/1991", 25.0f, 40.0f, 2.0f),
                              ride("sometime", 35.0f, 40.0f, 2.5f)}) {
    totals.add(r);
  }
  std::string text;
  append_stats_text(text, totals, "RideInfo.dat", 40, false);
  // The cut at the first blank line leaves only the heading, without its last line end. As the
  // whole heading is compared, an "Undated rides" line would fail here.
  EXPECT_EQ(text.substr(0, text.find("\n\n")),
            "File:           RideInfo.dat\n"
            "Dates:          1991-06-15 to 1991-07-31\n"
            "Rides:          1\n"
            "Distance:       40.00\n"
            "Time:           2.00\n"
            "Average speed:  20.00\n"
            "Max speed:      25.00\n"
            "Longest ride:   40.00 on 1991-06-20\n"
            "First date:     1991-06-20\n"
            "Last date:      1991-06-20");
  // July has no ride but lies in the range, so its row must be there with zeros and dashes.
  EXPECT_NE(text.find("1991-07      0      0.00  0.00          -          -\n"), std::string::npos)
      << text;

  std::string out;
  append_stats_json(out, totals, "RideInfo.dat");
  const json parsed = json::parse(out);
  EXPECT_EQ(parsed["from"], "1991-06-15");
  EXPECT_EQ(parsed["to"], "1991-07-31");
  EXPECT_FALSE(parsed.contains("undated"));
  ASSERT_EQ(parsed["periods"].size(), 2u);
  EXPECT_EQ(parsed["periods"][1]["rides"], 0);
  EXPECT_EQ(parsed["periods"][1]["max_speed"], nullptr);

  // Open at one end: only that end is named.
  const RideTotals open(PeriodKind::month, DateRange{CalendarDate{2030, 1, 1}, std::nullopt});
  // The append functions add to what is there, so the earlier report has to go before the end and
  // the contents are checked again.
  text.clear();
  append_stats_text(text, open, "RideInfo.dat", 40, false);
  EXPECT_NE(text.find("Dates:          from 2030-01-01\n"), std::string::npos) << text;
  // With a range the closing sentence speaks of these dates, unlike the "No dated rides." of
  // totals without one. 26 is its length with both line ends.
  EXPECT_EQ(text.substr(text.size() - 26), "\nNo rides in these dates.\n");
  out.clear();
  append_stats_json(out, RideTotals(PeriodKind::year, DateRange{std::nullopt, CalendarDate{1991, 1, 1}}),
                    "x");
  // An open end has no key at all; it is not written as null.
  EXPECT_FALSE(json::parse(out).contains("from"));
  EXPECT_EQ(json::parse(out)["to"], "1991-01-01");
}

TEST(StatsReport, TheLongestRideWithoutADateItCanReadShowsTheDateAsStored) {
  RideTotals totals;
  totals.add(ride("6-12-91", 1.0f, 10.0f, 1.0f));
  // This date can't be read, yet the ride still competes for the longest and wins with 50 against
  // 10. A readable date would be shown in the form 1991-06-12.
  totals.add(ride("Easter '91", 1.0f, 50.0f, 1.0f));
  std::string text;
  append_stats_text(text, totals, "RideInfo.dat", 40, true);
  EXPECT_NE(text.find("Longest ride:   50.00 on Easter '91\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace velotrak
