// Each subcommand turns the parsed command line into its typed options and
// refuses what it does not know, whatever the table let through.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/command_table.h"
#include "tools/memory_command_host.h"
#include "tools/recordings/import_command.h"
#include "tools/reports/export_command.h"
#include "tools/reports/stats_command.h"

namespace velotrak {
namespace {

// Runs the words through the real command table, so the tests start from what a rider would type.
// The arguments must parse: otherwise the expectation fails and std::get then throws, which ends
// the test.
CommandLine parsed(std::vector<std::string_view> args) {
  auto line = parse_command_line(command_table(), args);
  EXPECT_TRUE(std::holds_alternative<CommandLine>(line));
  return std::get<CommandLine>(line);
}

TEST(StatsOptions, TakesEachPeriodAndFormatAndTheFiles) {
  // The empty braces are default RiderSettings; the import tests further down pass a host instead.
  const auto options = stats_options(
      parsed({"stats", "--by", "week", "--format", "csv", "B.91", "RideInfo.dat"}), {});
  ASSERT_TRUE(std::holds_alternative<StatsOptions>(options));
  const auto& stats = std::get<StatsOptions>(options);
  EXPECT_EQ(stats.report, StatsReport::periods);
  EXPECT_EQ(stats.by, PeriodKind::week);
  EXPECT_EQ(stats.format, StatsFormat::csv);
  EXPECT_EQ(stats.selection.files, (std::vector<std::string>{"B.91", "RideInfo.dat"}));
  // With nothing but the subcommand, the result is a monthly text report over RideInfo.dat.
  const auto defaults = std::get<StatsOptions>(stats_options(parsed({"stats"}), {}));
  EXPECT_EQ(defaults.report, StatsReport::periods);
  EXPECT_EQ(defaults.by, PeriodKind::month);
  EXPECT_EQ(defaults.format, StatsFormat::text);
  EXPECT_EQ(defaults.selection.files, std::vector<std::string>{"RideInfo.dat"});
  // The value bike is not a period: it switches the report itself, so --by decides both report and
  // by.
  EXPECT_EQ(std::get<StatsOptions>(stats_options(parsed({"stats", "--by", "bike"}), {})).report,
            StatsReport::bikes);
}

// Every --tag and --no-tag in the order given; a filter that cannot be a
// tag is refused.
TEST(StatsOptions, TagsAreRepeatableAndChecked) {
  // An option's value may follow as the next word or after '='. Filters are kept as typed,
  // including the '#' of #indoor.
  const auto options = std::get<StatsOptions>(stats_options(
      parsed({"stats", "--tag", "commute", "--no-tag=#indoor", "--tag", "bike:gravel"}), {}));
  EXPECT_EQ(options.selection.with_tags, (std::vector<std::string>{"commute", "bike:gravel"}));
  EXPECT_EQ(options.selection.without_tags, std::vector<std::string>{"#indoor"});
  // Among the refused forms are a space inside, a '#' together with a value, a leading digit and a
  // colon with nothing after it. The table lets these through, so the refusal comes from
  // stats_options.
  for (const char* bad : {"two words", "#bike:x", "9lives", "bike:", ""}) {
    const auto refused = stats_options(parsed({"stats", "--no-tag", bad}), {});
    // Has to stop the test here, because std::get on the other alternative would throw.
    ASSERT_TRUE(std::holds_alternative<UsageError>(refused)) << bad;
    EXPECT_EQ(std::get<UsageError>(refused).message,
              std::string("velotrak: invalid value '") + bad +
                  "' for '--no-tag' (a tag: NAME, #NAME or NAME:VALUE)");
  }
  // Export fills the same kind of selection, and its repeated tags and files keep their order as
  // well.
  const auto exported = std::get<ExportOptions>(
      export_options(parsed({"export", "--tag", "a", "--tag", "b", "X.DAT", "Y.DAT"}), {}));
  EXPECT_EQ(exported.selection.with_tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(exported.selection.files, (std::vector<std::string>{"X.DAT", "Y.DAT"}));
}

// A value that reached the subcommand by another way than the table's
// check is refused, never taken as the default.
TEST(StatsOptions, AnUnknownPeriodIsRefusedNotTakenAsMonth) {
  CommandLine line = parsed({"stats"});
  // Written into the parsed line directly, which passes by the table's own check of the value.
  line.options["--by"] = "day";
  const auto options = stats_options(line, {});
  ASSERT_TRUE(std::holds_alternative<UsageError>(options));
  EXPECT_EQ(std::get<UsageError>(options).message, "velotrak: invalid value 'day' for '--by'");
}

TEST(StatsOptions, ARangeFromTheYearOrTheDatesInTheRidersOrder) {
  // Without explicit settings the default ones apply, which read dates month first.
  const auto stats = [](std::vector<std::string_view> args, RiderSettings settings = {}) {
    return stats_options(parsed(args), settings);
  };
  // A year becomes a range with both end days included, 1 January to 31 December.
  const auto year = std::get<StatsOptions>(stats({"stats", "--year", "2026"}));
  EXPECT_EQ(year.selection.range.from, (CalendarDate{2026, 1, 1}));
  EXPECT_EQ(year.selection.range.to, (CalendarDate{2026, 12, 31}));
  const auto dates =
      std::get<StatsOptions>(stats({"stats", "--from=6-1-26", "--to", "2026-06-30"}));
  // Month first, 6-1-26 is 1 June, and the two-digit year 26 becomes 2026. The end date is given
  // with its year in front.
  EXPECT_EQ(dates.selection.range.from, (CalendarDate{2026, 6, 1}));
  EXPECT_EQ(dates.selection.range.to, (CalendarDate{2026, 6, 30}));
  RiderSettings day_first;
  day_first.date_order = DateOrder::day_first;
  const auto days = std::get<StatsOptions>(stats({"stats", "--from=6-1-26"}, day_first));
  // The same text as above, now read day first, is 6 January.
  EXPECT_EQ(days.selection.range.from, (CalendarDate{2026, 1, 6}));
  // Without any date option the range stays open, so no ride is left out by date.
  EXPECT_FALSE(std::get<StatsOptions>(stats({"stats"})).selection.range.bounded());
  // The two ways of giving a range exclude each other, and --to alone is enough for the conflict.
  const auto refused = stats({"stats", "--year", "2026", "--to", "2026-06-30"});
  ASSERT_TRUE(std::holds_alternative<UsageError>(refused));
  EXPECT_EQ(std::get<UsageError>(refused).message,
            "velotrak: '--year' cannot be combined with '--from' or '--to'");
}

TEST(ExportOptions, AnUnknownFormatIsRefused) {
  CommandLine line = parsed({"export"});
  // The stats report has a text format but export does not; setting it past the table leaves
  // export_options to refuse it.
  line.options["--format"] = "text";
  EXPECT_TRUE(std::holds_alternative<UsageError>(export_options(line, {})));
  EXPECT_EQ(std::get<ExportOptions>(export_options(parsed({"export", "--format=json"}), {})).format,
            ExportFormat::json);
}

TEST(ImportOptions, UnitsFromTheOptionElseTheEnvironment) {
  MemoryCommandHost host;
  // Import takes its unit from this variable when the command line has no --units.
  host.settings["VELOTRAK_UNITS"] = "mi";
  const auto from_setting = import_options(parsed({"import", "a.gpx", "b.fit"}), host);
  ASSERT_TRUE(std::holds_alternative<ImportCommandOptions>(from_setting));
  EXPECT_EQ(std::get<ImportCommandOptions>(from_setting).import.unit, DistanceUnit::miles);
  EXPECT_EQ(std::get<ImportCommandOptions>(from_setting).recordings,
            (std::vector<std::string>{"a.gpx", "b.fit"}));
  // The host still says mi, so kilometres can only have come from the option.
  const auto from_option = import_options(parsed({"import", "--units", "km", "a.gpx"}), host);
  EXPECT_EQ(std::get<ImportCommandOptions>(from_option).import.unit, DistanceUnit::kilometres);

  // A bad variable stops the import instead of falling back to a default unit. The message names
  // the variable, since the rider typed no option that could be at fault.
  host.settings["VELOTRAK_UNITS"] = "furlongs";
  const auto refused = import_options(parsed({"import", "a.gpx"}), host);
  ASSERT_TRUE(std::holds_alternative<UsageError>(refused));
  EXPECT_EQ(std::get<UsageError>(refused).message,
            "velotrak: VELOTRAK_UNITS: 'furlongs' is neither km nor mi");
}

TEST(ImportOptions, FlagsAndTheDataFile) {
  // Left empty: a missing VELOTRAK_UNITS is no error, unlike a wrong one.
  MemoryCommandHost host;
  const auto plain =
      std::get<ImportCommandOptions>(import_options(parsed({"import", "a.gpx"}), host));
  EXPECT_FALSE(plain.import.dry_run);
  EXPECT_FALSE(plain.import.all_sports);
  // The same default name that stats reads from.
  EXPECT_EQ(plain.import.data_file_name, "RideInfo.dat");
  // --file takes the next word as its value, so BIKE.91 is the data file and only GARMIN is left
  // as a recording.
  const auto flags = std::get<ImportCommandOptions>(import_options(
      parsed({"import", "--all-sports", "--dry-run", "--file", "BIKE.91", "GARMIN"}), host));
  EXPECT_TRUE(flags.import.dry_run);
  EXPECT_TRUE(flags.import.all_sports);
  EXPECT_EQ(flags.import.data_file_name, "BIKE.91");
  EXPECT_EQ(flags.recordings, std::vector<std::string>{"GARMIN"});
}

}  // namespace
}  // namespace velotrak
