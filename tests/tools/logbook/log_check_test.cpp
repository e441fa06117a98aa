#include "tools/logbook/log_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/ride_lines.h"

namespace velotrak {
namespace {

using namespace std::string_literals;

RideRecord ride(std::string date, Single odometer, std::string comment = "ok") {
  return RideRecord{std::move(date), 25.5f, odometer, 20.25f, 13.5f, 1.5f, std::move(comment)};
}

// A line as the reader hands it over: a ride, or what is wrong with it.
struct Given {
  // When this is empty the line is damaged and the damage text becomes the error; otherwise the
  // damage is not looked at.
  std::optional<RideRecord> ride;
  std::string damage;
  LineEnd end = LineEnd::cr_lf;
};

// The checker belongs to the caller, who reads its counts afterwards. Line numbers start at 1 in
// each call.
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
      {ride("6-12-91", 1000), ""},                                     // 1
      {std::nullopt, "6 fields, a ride has 7"},                        // 2
      {ride("6-13-91", 1020), ""},                                     // 3
      {ride("6-13-91", 1020), ""},                                     // 4 the same
      {ride("someday", 1010), ""},                                     // 5
      {ride("6-15-91", 1040, std::string(70, 'c')), ""},               // 6
      {ride("6-16-91", 1050, std::string(69, 'c')), "", LineEnd::lf},  // 7
      {ride("6-17-91", 1060), "", LineEnd::cr},                        // 8
      {std::nullopt, "a quote is missing"},                            // 9
      {ride("6-18-91", 1059.5f), "", LineEnd::none},                   // 10
  };
  LogCheck checker("RideInfo.dat", true);
  // clang-format off
  EXPECT_EQ(check(lines, checker),
            "RideInfo.dat:2: error: 6 fields, a ride has 7\n"
            "RideInfo.dat:4: warning: the same ride as line 3 [same-ride]\n"
            "RideInfo.dat:5: warning: stats cannot read the date \"someday\" [date]\n"
            "RideInfo.dat:5: warning: the odometer 1010 is below 1020 of the ride before (line 4) [odometer]\n"
            "RideInfo.dat:6: warning: a comment of 70 bytes (A takes 69) [comment]\n"
            "RideInfo.dat:7: warning: the line ends in LF, not CR LF [line-end]\n"
            "RideInfo.dat:8: warning: the line ends in CR, not CR LF [line-end]\n"
            "RideInfo.dat:9: error: a quote is missing\n"
            "RideInfo.dat:10: warning: the line has no line end [line-end]\n"
            "RideInfo.dat:10: warning: the odometer 1059.5 is below 1060 of the ride before "
            "(line 8) [odometer]\n");
  EXPECT_EQ(checker.rides(), 8u);
  // clang-format on
  EXPECT_EQ(checker.errors(), 2u);
  EXPECT_EQ(checker.warnings(), 8u);
  EXPECT_EQ(checker.summary(), "8 rides, 2 errors, 8 warnings");
}

// Whether the findings hold a warning of `kind` ("[same-ride]").
bool has_warning(const std::string& findings, const std::string& kind) {
  return findings.find(kind + "]") != std::string::npos;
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
    const std::string findings = check({{first, ""}, {other, ""}}, checker);
    EXPECT_FALSE(has_warning(findings, "[same-ride")) << findings;
  }
  LogCheck same("R.DAT", true);
  EXPECT_TRUE(has_warning(check({{first, ""}, {first, ""}}, same), "[same-ride"));
}

TEST(LogCheck, TheFirstRideIsComparedWithNoneBeforeIt) {
  // A ride of empty texts and zeros is what a checker starts from; a
  // negative odometer is below its zero.
  for (const RideRecord& ride : {RideRecord{}, RideRecord{"6-12-91", 0, -5, 0, 0, 0, ""}}) {
    LogCheck checker("R.DAT", true);
    const std::string findings = check({{ride, ""}}, checker);
    EXPECT_FALSE(has_warning(findings, "[same-ride")) << findings;
    EXPECT_FALSE(has_warning(findings, "[odometer")) << findings;
  }
}

TEST(LogCheck, AGoodLogHasNoFindings) {
  LogCheck checker("B.91", true);
  EXPECT_EQ(
      check({{ride("1991-06-12", 0), ""}, {ride("6/13/1991", 0), ""}, {ride("6.14.91", 12), ""}},
            checker),
      "");
  EXPECT_EQ(checker.summary(), "3 rides, 0 errors, 0 warnings");
  LogCheck one("B.91", true);
  check({{ride("1991-06-12", 0), ""}, {std::nullopt, "x"}}, one);
  EXPECT_EQ(one.summary(), "1 ride, 1 error, 0 warnings");
  LogCheck none("B.91", true);
  EXPECT_EQ(none.summary(), "0 rides, 0 errors, 0 warnings");
}

TEST(LogCheck, ErrorsOnlyLeavesTheWarningsOut) {
  LogCheck checker("R.DAT", true, LogCheck::Shown::errors_only);
  EXPECT_EQ(
      check(
          {{ride("someday", 10), ""}, {std::nullopt, "bad"}, {ride("6-1-91", 5), "", LineEnd::lf}},
          checker),
      "R.DAT:2: error: bad\n");
  EXPECT_EQ(checker.summary(), "2 rides, 1 error, 0 warnings");
}

TEST(LogCheck, NoTextFromTheFileActsOnTheTerminal) {
  // An escape sequence in a date and in a file name; 0x82 as é.
  const std::vector<Given> lines = {{ride("\x1b[2J\x82", 0), ""},
                                    {std::nullopt, "damage \x1b]0;x\x07"}};
  LogCheck utf8("a\x1b[1m.dat", true);
  EXPECT_EQ(check(lines, utf8),
            "a\u2190[1m.dat:1: warning: stats cannot read the date \"\u2190[2J\u00e9\" [date]\n"
            "a\u2190[1m.dat:2: error: damage \u2190]0;x\u2022\n");
  LogCheck ascii("a\x1b[1m.dat", false);
  EXPECT_EQ(check(lines, ascii),
            "a?[1m.dat:1: warning: stats cannot read the date \"?[2J?\" [date]\n"
            "a?[1m.dat:2: error: damage ?]0;x?\n");
}

// The findings of check over the bytes of a file, its end mark included.
std::string check_bytes(const std::string& bytes, const LogCheck::Settings& settings = {}) {
  LogCheck checker("R.DAT", settings);
  RideLines lines(bytes);
  FileLine line;
  std::string out;
  while (lines.next(line)) checker.add(line, out);
  if (const std::optional<EndMark> mark = lines.end_mark()) checker.add_end_mark(*mark, out);
  return out;
}

std::string line_with(const std::string& numbers) {
  return "\"6-12-91\"," + numbers + ",\"x\"\r\n";
}

// A number field that A would answer with "Redo from start" reads as the
// number at its start: named with what it reads as; in edit, an error.
// So are digits that a ride does not keep.
TEST(LogCheck, NumbersThatATakesOtherwise) {
  const struct {
    std::string numbers;
    std::string warning;
    std::string error;
    // clang-format off
  } cases[] = {
      {"25.5,1234.5,20.25,13.5,1:30", "the time '1:30' reads as 1",
       "the time '1:30' is not a number"},
      {"25.5,1234.5,2O.5,0,1.5", "the distance '2O.5' reads as 2",
       "the distance '2O.5' is not a number"},
      {"25.5,1234.5,20..5,0,1.5", "the distance '20..5' reads as 20",
       "the distance '20..5' is not a number"},
      {"25.5,1234.5,20.25,13.5,1h30", "the time '1h30' reads as 1", "the time '1h30' is not a number"},
      {"25.5kmh,1234.5,20.25,13.5,1.5", "the maximum speed '25.5kmh' reads as 25.5",
       "the maximum speed '25.5kmh' is not a number"},
      {"25.5,0x10,20.25,13.5,1.5", "the odometer '0x10' reads as 0",
       "the odometer '0x10' is not a number"},
      {"25.5,12345678901,20.25,13.5,1.5", "the odometer '12345678901' is stored as 1.234568E+10",
       "the odometer '12345678901' has more digits than a ride keeps (7)"},
  };
  // clang-format on
  LogCheck::Settings edit;
  edit.shown = LogCheck::Shown::errors_only;
  edit.numbers_are_errors = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numbers);
    EXPECT_EQ(check_bytes(line_with(c.numbers)),
              "R.DAT:1: warning: " + c.warning + " [number-text]\n");
    EXPECT_EQ(check_bytes(line_with(c.numbers), edit), "R.DAT:1: error: " + c.error + "\n");
  }
  // What A takes as it stands: blanks kept by a hand edit, a radix number,
  // seven digits, an exponent.
  for (const std::string numbers :
       {"25.5,&H10,20.25,13.5,1.5", "25.5,1234567,20.25,13.5,1.5",
        "25.5,1.234568E+07,20.25,13.5,1.5", "25.5 , 1234.5,20.25,13.5,1.5"}) {
    EXPECT_EQ(check_bytes(line_with(numbers)), "") << numbers;
  }
}

// Figures that contradict each other beyond their rounding.
TEST(LogCheck, FiguresThatContradictEachOther) {
  const struct {
    std::string numbers;
    std::string warning;
    // clang-format off
  } cases[] = {
      {"25.5,1234.5,20.25,12.5,1.5",
       "the average speed 12.5 is not distance / time (20.25 / 1.5 = 13.5) [average]"},
      {"10,1234.5,20.25,13.5,1.5", "the maximum speed 10 is below the average speed 13.5 [maximum]"},
      {"25.5,1234.5,20.25,0,0", "a time of 0 with a distance of 20.25 [zero-time]"},
      {"180,1234.5,20.25,13.5,1.5", "a speed of 180, more than a bicycle rides (150 km/h) [speed]"},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(check_bytes(line_with(c.numbers)), "R.DAT:1: warning: " + c.warning + "\n")
        << c.numbers;
  }
  // Within the rounding of the figures as typed: 20 km in 1.3 h is 15.38.
  EXPECT_EQ(check_bytes(line_with("30,1254.5,20,15,1.3")), "");
  EXPECT_EQ(check_bytes(line_with("30,1254.5,20,15.4,1.3")), "");
  // The rounding is that of the digits typed, however the reader came to
  // them: 15.0 lies within what 20 / 1.3 may be, not within what 20.00 /
  // 1.30 may be, whether written as a decimal, with an exponent, or after a
  // blank (read on the plain route).
  const std::string average =
      "the average speed 15 is not distance / time (20 / 1.3 = 15.38462) [average]";
  const struct {
    std::string numbers;
    std::string warning;  // "" for none
  } rounded[] = {
      {"30,1254.5,20,15.0,1.3", ""},
      {"30,1254.5,20.00,15.0,1.30", average},
      {"30,1254.5,2.000E+01,15.0,1.30", average},
      {"30,1254.5, 20.00,15.0,1.30", average},
      {"30,1254.5, 20,15.0,1.3", ""},
      {"30,1254.5,2E+01,15.0,1.3", ""},
  };
  for (const auto& c : rounded) {
    EXPECT_EQ(check_bytes(line_with(c.numbers)),
              c.warning.empty() ? "" : "R.DAT:1: warning: " + c.warning + "\n")
        << c.numbers;
  }
  EXPECT_EQ(check_bytes(line_with("0,1254.5,20,15,1.3")), "");  // no maximum typed
  LogCheck::Settings miles;
  miles.speed_limit = 95;
  miles.speed_unit = "mph";
  EXPECT_EQ(check_bytes(line_with("100,1234.5,20.25,13.5,1.5"), miles),
            "R.DAT:1: warning: a speed of 100, more than a bicycle rides (95 mph) [speed]\n");
}

TEST(LogCheck, AKindLeftOutIsNeitherShownNorCounted) {
  LogCheck::Settings settings;
  settings.left_out[static_cast<std::size_t>(Warning::average)] = true;
  EXPECT_EQ(check_bytes(line_with("25.5,1234.5,20.25,12.5,1:30"), settings),
            "R.DAT:1: warning: the time '1:30' reads as 1 [number-text]\n");
  EXPECT_EQ(warning_named("number-text"), Warning::number_text);
  EXPECT_EQ(warning_named("Average"), std::nullopt);
}

// Two logs joined with cat: the mark is named on its line with what it hides.
TEST(LogCheck, AnEndMarkWithRidesAfterIt) {
  const std::string ride = line_with("25.5,1234.5,20.25,13.5,1.5");
  EXPECT_EQ(check_bytes(ride + "\x1a" + ride + ride + "\x1a"),
            "R.DAT:2: warning: an end-of-data mark (0x1A): the 2 rides after it are not read "
            "[end-mark]\n");
  EXPECT_EQ(check_bytes(ride.substr(0, ride.size() - 2) + "\x1a" + ride + "x\r\n"),
            "R.DAT:1: warning: the line has no line end [line-end]\n"
            "R.DAT:1: warning: an end-of-data mark (0x1A): the 2 lines after it are not read "
            "[end-mark]\n");
  // Padding after the mark is no data.
  EXPECT_EQ(check_bytes(ride + "\x1a\r\n\0\0 \t\x1a\x1a"s), "");
}

// A 0x00 byte inside a field is passed over by the reader, so the field
// reads otherwise than its bytes show; the 0x00 bytes that pad a line
// before or after it are no part of a field.
TEST(LogCheck, ANulByteInsideAField) {
  const struct {
    std::string line;
    std::string finding;  // "" for none
  } cases[] = {
      {"\"6-12-91\",25.5,1234.5,2\0000.25,13.5,1.5,\"x\"\r\n"s,
       "in the distance: it reads as 20.25"},
      {"\"6-12-91\",25.5,1234.5,20.25,13.5,1.5,\"x,\0y\"\r\n"s,
       "in the comment: it reads as \"x,y\""},
      {"\"6-1\0002-91\",25.5,1234.5,20.25,13.5,1.5,\"x\"\r\n"s,
       "in the date: it reads as \"6-12-91\""},
      {"\"6-12-91\",25.5,\0001234.5,20.25,13.5,1.5,\"x\"\r\n"s,
       "in the odometer: it reads as 1234.5"},
      {"\0\0\"6-12-91\",25.5,1234.5,20.25,13.5,1.5,\"x\"\0\0\r\n"s, ""},
      {"\"6-12-91\",25.5,1234.5,20.25,13.5,1.5,\"x\"\r\n\0\0\0"s, ""},
  };
  LogCheck::Settings edit;
  edit.shown = LogCheck::Shown::errors_only;
  edit.numbers_are_errors = true;
  LogCheck::Settings left_out;
  left_out.left_out[static_cast<std::size_t>(Warning::nul)] = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    if (c.finding.empty()) {
      EXPECT_EQ(check_bytes(c.line), "");
      continue;
    }
    EXPECT_EQ(check_bytes(c.line), "R.DAT:1: warning: a NUL byte " + c.finding + " [nul]\n");
    EXPECT_EQ(check_bytes(c.line, edit), "R.DAT:1: error: a NUL byte " + c.finding + "\n");
    EXPECT_EQ(check_bytes(c.line, left_out), "");
  }
  EXPECT_EQ(warning_named("nul"), Warning::nul);
}

// A climb: tag that the reports cannot read is named; other tags, any
// value of bike:, and readable heights are not.
TEST(LogCheck, ATagWhoseValueTheReportsCannotRead) {
  const std::vector<Given> lines = {
      {ride("6-12-91", 1000, "hills climb:650m bike:my-old_one #commute"), ""},
      {ride("6-13-91", 1010, "Climb:2133FT done."), ""},
      {ride("6-14-91", 1020, "climb:abc climb:650 climb:12:30 at 12:30"), ""},
      {ride("6-15-91", 1030, "no#climb:x and e-mail:x"), ""},
  };
  LogCheck checker("RideInfo.dat", true);
  EXPECT_EQ(check(lines, checker),
            "RideInfo.dat:3: warning: the tag \"climb:abc\" is no height the reports read (as "
            "climb:650m or climb:2133ft) [tag]\n"
            "RideInfo.dat:3: warning: the tag \"climb:650\" is no height the reports read (as "
            "climb:650m or climb:2133ft) [tag]\n"
            "RideInfo.dat:3: warning: the tag \"climb:12:30\" is no height the reports read (as "
            "climb:650m or climb:2133ft) [tag]\n");
}

// The date warning reads dates as the reports do, in the rider's order.
TEST(LogCheck, DatesAreReadInTheRidersOrder) {
  const std::vector<Given> lines = {{ride("13.6.91", 1000), ""}};
  LogCheck month_first("RideInfo.dat", true);
  EXPECT_EQ(check(lines, month_first),
            "RideInfo.dat:1: warning: stats cannot read the date \"13.6.91\" [date]\n");
  LogCheck::Settings settings;
  settings.date_order = DateOrder::day_first;
  LogCheck day_first("RideInfo.dat", settings);
  EXPECT_EQ(check(lines, day_first), "");
}

}  // namespace
}  // namespace velotrak
