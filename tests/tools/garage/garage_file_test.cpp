/*
 * Pins down how one line of the garage file is read and written, and how a whole file is split
 * into entries and errors. read_garage_line gives nothing, an error text or an entry; read_garage
 * does so for each line and adds the line number. garage_line_text goes the other way and has to
 * give a line that reads back as the same entry, or nullopt. The last test covers where the garage
 * file is looked for.
 */
#include "tools/garage/garage_file.h"

#include <gtest/gtest.h>

#include <string>

namespace velotrak {
namespace {

// A line as it reads: "-" for nothing, "error: ..." for an error, else
// "DATE|BIKE|PART|WHAT|INTERVAL".
std::string shown(const GarageLine& line) {
  if (std::holds_alternative<std::monostate>(line)) return "-";
  if (const auto* why = std::get_if<std::string>(&line)) return "error: " + *why;
  const GarageEntry& entry = std::get<GarageEntry>(line);
  return iso_date_text(entry.date) + "|" + entry.bike + "|" + entry.part + "|" + entry.what + "|" +
         (entry.every ? interval_text(*entry.every) : "");
}

TEST(GarageFile, WhatEachLineReadsAs) {
  const struct {
    const char* line;
    const char* reads;
  } cases[] = {
      {"", "-"},
      {"   \t", "-"},
      {"# the road bike", "-"},
      {"  #2026-03-01 BIKE.91 chain", "-"},  // a comment however it goes on
      {"2026-03-01 BIKE.91 chain", "2026-03-01|BIKE.91|chain||"},
      {"2026-03-01  BIKE.91\tChain  ", "2026-03-01|BIKE.91|chain||"},  // part in lower case
      {"2026-03-01 BIKE.91 chain KMC X11 every 3000 km",
       "2026-03-01|BIKE.91|chain|KMC X11|every 3000 km"},
      {"2026-03-01 BIKE.91 chain KMC  X11   every 3,000 KM\r",
       "2026-03-01|BIKE.91|chain|KMC  X11|every 3000 km"},  // blanks inside the text kept
      {"2026-03-01 gravel service every 6 months", "2026-03-01|gravel|service||every 6 months"},
      {"2026-03-01 gravel service every 1 Month", "2026-03-01|gravel|service||every 1 month"},
      {"2026-03-01 gravel brake-pads every 100 h", "2026-03-01|gravel|brake-pads||every 100 h"},
      {"2026-03-01 gravel tyre_rear every 2500.5 mi",
       "2026-03-01|gravel|tyre_rear||every 2500.5 mi"},
      {"2026-03-01 gravel chain every 2 weeks", "2026-03-01|gravel|chain||every 2 weeks"},
      {"2026-03-01 gravel frame every 1 year", "2026-03-01|gravel|frame||every 1 year"},
      {"2026-03-01 gravel chain \"every 3 km\"", "2026-03-01|gravel|chain|every 3 km|"},
      {"2026-03-01 gravel chain \" spare \" every 10 days",
       "2026-03-01|gravel|chain| spare |every 10 days"},
      {"2026-03-01 gravel tyre good for every ride in rain",
       "2026-03-01|gravel|tyre|good for every ride in rain|"},
      {"2026-03-01 gravel tyre 26\" wheel", "2026-03-01|gravel|tyre|26\" wheel|"},
      {"3-1-26 BIKE.91 chain", "2026-03-01|BIKE.91|chain||"},  // a ride's date, month first
      {"2026-03-01 BIKE.91", "error: a line needs a date, a bike and a part"},
      {"2026-03-01", "error: a line needs a date, a bike and a part"},
      {"yesterday BIKE.91 chain", "error: the date 'yesterday' cannot be read (YYYY-MM-DD)"},
      {"2026-02-30 BIKE.91 chain", "error: the date '2026-02-30' cannot be read (YYYY-MM-DD)"},
      {"2026-03-01 BIKE.91 3rd-chain",
       "error: the part '3rd-chain' is no word (a letter, then letters, digits, '-', '_')"},
      {"2026-03-01 BIKE.91 chain every 3000 furlongs",
       "error: unknown unit 'furlongs' (km, mi, h, days, weeks, months, years)"},
      {"2026-03-01 BIKE.91 chain every lots km", "error: the interval 'lots' is no number above 0"},
      {"2026-03-01 BIKE.91 chain every 0 km", "error: the interval '0' is no number above 0"},
      {"2026-03-01 BIKE.91 chain every 30,00 km",
       "error: the interval '30,00' is no number above 0"},
      {"2026-03-01 BIKE.91 chain every 1.5 months",
       "error: the interval '1.5 months' is no whole number of months"},
      {"2026-03-01 BIKE.91 chain every 3000",
       "error: an interval reads 'every N UNIT' (every 3000 km)"},
      {"2026-03-01 BIKE.91 chain KMC every",
       "error: an interval reads 'every N UNIT' (every 3000 km)"},
      {"2026-03-01 BIKE.91 chain \"KMC", "error: the text in double quotes is not closed"},
      {"2026-03-01 BIKE.91 chain \"KMC\" X11",
       "error: after the text in double quotes only an interval may follow: an interval reads "
       "'every N UNIT' (every 3000 km)"},
  };
  // The rules behind the cases: "every" starts an interval only near the end of the line, so
  // "every ride in rain" stays text, while a line that ends in "every" or "every 3000" is an
  // error. A double quote counts only at the start of the text. A comma must group three digits,
  // so 3,000 is read and 30,00 is not. Months take whole numbers, while miles may have a fraction.
  for (const auto& c : cases) {
    EXPECT_EQ(shown(read_garage_line(c.line, DateOrder::month_first)), c.reads) << c.line;
  }
}

TEST(GarageFile, DayFirstDatesAsTheSettingReadsThem) {
  // 3.1.26 is 3 January here, where month first would make it 1 March; the form with the year in
  // front reads the same under either order.
  EXPECT_EQ(shown(read_garage_line("3.1.26 BIKE.91 chain", DateOrder::day_first)),
            "2026-01-03|BIKE.91|chain||");
  EXPECT_EQ(shown(read_garage_line("2026-01-03 BIKE.91 chain", DateOrder::day_first)),
            "2026-01-03|BIKE.91|chain||");
}

TEST(GarageFile, TheFileNumbersItsLinesAndGoesOnAfterAnError) {
  const GarageReading reading =
      read_garage("# garage\r\n2026-03-01 BIKE.91 chain\r\n\r\nbad line\n2026-04-01 gravel service",
                  DateOrder::month_first);
  // Stops the test on a wrong count, since indexing past the end would be undefined.
  ASSERT_EQ(reading.entries.size(), 2u);
  EXPECT_EQ(reading.entries[0].line, 2u);
  EXPECT_EQ(reading.entries[1].line, 5u);
  EXPECT_EQ(reading.entries[1].part, "service");
  ASSERT_EQ(reading.errors.size(), 1u);
  EXPECT_EQ(reading.errors[0].line, 4u);
}

TEST(GarageFile, AWrittenLineReadsBackAsTheEntry) {
  // Several of these would change if written bare: "every 3 km" would turn into an interval, "good
  // for every" into a broken one, and " spaced " would lose its blanks.
  const std::string whats[] = {"",         "KMC X11",   "every 3 km", "good for every",
                               " spaced ", "26\" wheel"};
  for (const std::string& what : whats) {
    for (const bool with_interval : {false, true}) {
      // The line number is 0 because read_garage_line gets a single line and no number to set.
      GarageEntry entry{0, {2027, 1, 4}, "BIKE.91", "chain", what, std::nullopt};
      if (with_interval) entry.every = ServiceInterval{3000, IntervalUnit::km};
      const std::optional<std::string> line = garage_line_text(entry);
      ASSERT_TRUE(line) << what;
      ASSERT_TRUE(line->ends_with('\n'));
      // The line end is cut off since the reader takes a line without it. Reading day first shows
      // that the written date does not depend on the setting.
      const GarageLine read =
          read_garage_line(line->substr(0, line->size() - 1), DateOrder::day_first);
      ASSERT_TRUE(std::holds_alternative<GarageEntry>(read)) << *line;
      EXPECT_EQ(std::get<GarageEntry>(read), entry) << *line;
    }
  }
  EXPECT_EQ(garage_line_text({0,
                              {2027, 1, 4},
                              "BIKE.91",
                              "chain",
                              "KMC X11",
                              ServiceInterval{3000, IntervalUnit::km}}),
            "2027-01-04 BIKE.91 chain KMC X11 every 3000 km\n");
  // Entries that no line can carry give nullopt: a bike of two words would spill into the part,
  // text with a quote in front and an interval at its end has no form that reads back, and a line
  // end would split the entry in two.
  EXPECT_EQ(garage_line_text({0, {2027, 1, 4}, "my bike", "chain", "", std::nullopt}),
            std::nullopt);
  EXPECT_EQ(garage_line_text({0, {2027, 1, 4}, "b", "chain", "\"x\" every 1 km", std::nullopt}),
            std::nullopt);
  EXPECT_EQ(garage_line_text({0, {2027, 1, 4}, "b", "chain", "a\nb", std::nullopt}), std::nullopt);
}

TEST(GarageFile, TheGarageStandsBesideTheFirstDataFile) {
  RiderSettings settings;
  EXPECT_EQ(garage_path(settings, "RideInfo.dat"), "Garage.txt");
  EXPECT_EQ(garage_path(settings, "../bikes/BIKE.91"), "../bikes/Garage.txt");
  // A garage from the settings is used as it stands and is not joined to the data file's
  // directory.
  settings.garage = "/home/r/garage";
  EXPECT_EQ(garage_path(settings, "../bikes/BIKE.91"), "/home/r/garage");
}

}  // namespace
}  // namespace velotrak
