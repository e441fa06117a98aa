#include "tools/logbook/log_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>


namespace velotrak {
namespace {

RideRecord ride(std::string date, Single odometer, std::string comment = "ok") {
  return RideRecord{std::move(date), 25.5f, odometer, 20.25f, 12.5f, 1.5f, std::move(comment)};
}

// A line as the reader hands it over: a ride, or what is wrong with it.
struct Given {
  std::optional<RideRecord> ride;
  std::string damage;
  LineEnd end = LineEnd::cr_lf;
};

std::string check(const std::vector<Given>& lines, LogCheck& checker) {
  std::string out;
  std::uint64_t number = 0;
  for (const Given& given : lines) {
    FileLine line;
    line.number = ++number;
    line.end = given.end;
    if (given.ride) {
      line.ride = *given.ride;
    } else {
      line.damage = given.damage;
    }
    checker.add(line, out);
  }
  return out;
}

TEST(LogCheck, EachDamagedAndDoubtfulLineInTheFormEditorsJumpTo) {
  const std::vector<Given> lines = {
      {ride("6-12-91", 1000), ""},                                             // 1
      {std::nullopt, "6 fields, a ride has 7"},                                // 2
      {ride("6-13-91", 1020), ""},                                             // 3
      {ride("6-13-91", 1020), ""},                                             // 4 the same
      {ride("someday", 1010), ""},                                             // 5
      {ride("6-15-91", 1040, std::string(70, 'c')), ""},                       // 6
      {ride("6-16-91", 1050, std::string(69, 'c')), "", LineEnd::lf},          // 7
      {ride("6-17-91", 1060), "", LineEnd::cr},                                // 8
      {std::nullopt, "a quote is missing"},                                    // 9
      {ride("6-18-91", 1059.5f), "", LineEnd::none},                           // 10
  };
  LogCheck checker("RideInfo.dat", true);
  EXPECT_EQ(check(lines, checker),
            "RideInfo.dat:2: error: 6 fields, a ride has 7\n"
            "RideInfo.dat:4: warning: the same ride as line 3\n"
            "RideInfo.dat:5: warning: stats cannot read the date \"someday\"\n"
            "RideInfo.dat:5: warning: the odometer 1010 is below 1020 of the ride before (line 4)\n"
            "RideInfo.dat:6: warning: a comment of 70 bytes (A takes 69)\n"
            "RideInfo.dat:7: warning: the line ends in LF, not CR LF\n"
            "RideInfo.dat:8: warning: the line ends in CR, not CR LF\n"
            "RideInfo.dat:9: error: a quote is missing\n"
            "RideInfo.dat:10: warning: the line has no line end\n"
            "RideInfo.dat:10: warning: the odometer 1059.5 is below 1060 of the ride before "
            "(line 8)\n");
  EXPECT_EQ(checker.rides(), 8u);
  EXPECT_EQ(checker.errors(), 2u);
  EXPECT_EQ(checker.warnings(), 8u);
  EXPECT_EQ(checker.summary(), "8 rides, 2 errors, 8 warnings");
}

TEST(LogCheck, RidesOfOneDayAreTheSameRideOnlyWhenEveryFieldIs) {
  const RideRecord first{"6-12-91", 25.5f, 1000, 20.25f, 12.5f, 1.5f, "ok"};
  const RideRecord others[] = {
      {"6-12-91", 30, 1000, 20.25f, 12.5f, 1.5f, "ok"},
      {"6-12-91", 25.5f, 1001, 20.25f, 12.5f, 1.5f, "ok"},
      {"6-12-91", 25.5f, 1000, 21, 12.5f, 1.5f, "ok"},
      {"6-12-91", 25.5f, 1000, 20.25f, 13, 1.5f, "ok"},
      {"6-12-91", 25.5f, 1000, 20.25f, 12.5f, 2, "ok"},
      {"6-12-91", 25.5f, 1000, 20.25f, 12.5f, 1.5f, "evening"},
  };
  for (const RideRecord& other : others) {
    LogCheck checker("R.DAT", true);
    EXPECT_EQ(check({{first, ""}, {other, ""}}, checker), "") << other.max_speed << " "
                                                               << other.comments;
  }
}

TEST(LogCheck, TheFirstRideIsComparedWithNoneBeforeIt) {
  // A ride of empty texts and zeros is what a checker starts from; a
  // negative odometer is below its zero.
  LogCheck empty("R.DAT", true);
  EXPECT_EQ(check({{RideRecord{"6-12-91", 0, 0, 0, 0, 0, ""}, ""}}, empty), "");
  LogCheck zeros("R.DAT", true);
  EXPECT_EQ(check({{RideRecord{}, ""}}, zeros),
            "R.DAT:1: warning: stats cannot read the date \"\"\n");
  LogCheck negative("R.DAT", true);
  EXPECT_EQ(check({{ride("6-12-91", -5), ""}}, negative), "");
}

TEST(LogCheck, AGoodLogHasNoFindings) {
  LogCheck checker("B.91", true);
  EXPECT_EQ(check({{ride("1991-06-12", 0), ""}, {ride("6/13/1991", 0), ""},
                   {ride("6.14.91", 12), ""}},
                  checker),
            "");
  EXPECT_EQ(checker.summary(), "3 rides, 0 errors, 0 warnings");
  LogCheck one("B.91", true);
  check({{ride("1991-06-12", 0), ""}, {std::nullopt, "x"}}, one);
  EXPECT_EQ(one.summary(), "1 ride, 1 error, 0 warnings");
  LogCheck none("B.91", true);
  EXPECT_EQ(none.summary(), "0 rides, 0 errors, 0 warnings");
}

TEST(LogCheck, WarningsCanBeCountedWithoutBeingShown) {
  LogCheck checker("R.DAT", true, LogCheck::Shown::errors_only);
  EXPECT_EQ(check({{ride("someday", 10), ""}, {std::nullopt, "bad"}, {ride("6-1-91", 5), "", LineEnd::lf}},
                  checker),
            "R.DAT:2: error: bad\n");
  EXPECT_EQ(checker.summary(), "2 rides, 1 error, 3 warnings");
}

TEST(LogCheck, NoTextFromTheFileActsOnTheTerminal) {
  // An escape sequence in a date and in a file name; 0x82 as é.
  const std::vector<Given> lines = {{ride("\x1b[2J\x82", 0), ""},
                                    {std::nullopt, "damage \x1b]0;x\x07"}};
  LogCheck utf8("a\x1b[1m.dat", true);
  EXPECT_EQ(check(lines, utf8),
            "a\u2190[1m.dat:1: warning: stats cannot read the date \"\u2190[2J\u00e9\"\n"
            "a\u2190[1m.dat:2: error: damage \u2190]0;x\u2022\n");
  LogCheck ascii("a\x1b[1m.dat", false);
  EXPECT_EQ(check(lines, ascii),
            "a?[1m.dat:1: warning: stats cannot read the date \"?[2J?\"\n"
            "a?[1m.dat:2: error: damage ?]0;x?\n");
}

}  // namespace
}  // namespace velotrak
