/*
 * Takes the parts command from argument words to output, for the listing and for "parts add". The
 * words pass through the command table and parts_options, where whatever is wrong in the words
 * alone becomes a UsageError; run_parts then works on the host's files and can still refuse for
 * reasons that only the host knows, such as today's date or the known bikes. Most tests share one
 * small garage with rides in two files, and what "parts add" writes is compared as exact text.
 */
#include "tools/garage/parts_command.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/command_table.h"
#include "tools/memory_command_host.h"

namespace velotrak {
namespace {

// An error of the parser is handed on like one of parts_options, so a test need not know which of
// the two steps refused the words.
std::variant<PartsOptions, UsageError> options_of(std::vector<std::string_view> args,
                                                  const RiderSettings& settings = {}) {
  args.insert(args.begin(), "parts");
  auto line = parse_command_line(command_table(), args);
  if (const auto* error = std::get_if<UsageError>(&line)) return *error;
  return parts_options(std::get<CommandLine>(line), settings);
}

// Runs `parts` with the settings that the host's environment gives.
int run(MemoryCommandHost& host, std::vector<std::string_view> args) {
  const auto settings = read_settings(host);
  EXPECT_TRUE(std::holds_alternative<SettingsReading>(settings));
  const auto options = options_of(std::move(args), std::get<SettingsReading>(settings).settings);
  if (const auto* error = std::get_if<UsageError>(&options)) {
    ADD_FAILURE() << error->message;
    return 2;
  }
  return run_parts(std::get<PartsOptions>(options), host);
}

// Two bikes: BIKE.91, a file of its own, and gravel, a tag in RideInfo.dat.
void bikes(MemoryCommandHost& host) {
  host.memory.files["BIKE.91"] =
      "\"1-5-2026\",30,100,20.5,20,1,\"ride\"\r\n"
      "\"3-1-2026\",30,120,1200,20,40.25,\"the day of the new chain\"\r\n"
      "\"3-2-2026\",30,140,1610,20,60,\"bike:gravel\"\r\n"
      "\"12-20-2026\",30,160,1500,20,50,\"ride\"\r\n";
  host.memory.files["RideInfo.dat"] =
      "\"3-5-2026\",30,100,40,20,2,\"bike:Gravel #indoor\"\r\n"
      "\"4-5-2026\",30,100,50,20,2.5,\"no bike of the garage\"\r\n"
      "\"4-6-2026\",30,100,60,20,3,\"bike:gravel\"\r\n";
  host.memory.files["Garage.txt"] =
      "# the bikes\n"
      "2026-01-01 BIKE.91 chain KMC X10 every 3000 km\n"
      "2026-03-01 BIKE.91 chain KMC X11\n"
      "2026-07-04 BIKE.91 service every 6 months\n"
      "2026-02-10 gravel tyre-rear every 100 h\n"
      "2026-05-01 spare chain every 2000 mi\n";
}

TEST(PartsCommand, EachBikeWithItsPartsAndTheChainsBefore) {
  MemoryCommandHost host;
  bikes(host);
  // With no files given, RideInfo.dat is read along with BIKE.91, which the garage names as a
  // bike. The ride of 1 March goes to the new chain: 1200 + 1500 = 2700 km and 40.25 + 50 = 90.25
  // h, shown as 90:15. The chain before keeps 20.5 km, shown as 21. It has no interval of its own
  // in the file and goes on with the 3000 km of the one it replaced.
  EXPECT_EQ(run(host, {}), 0);
  EXPECT_EQ(host.errors, "");
  EXPECT_EQ(host.output,
            "7 rides of RideInfo.dat and BIKE.91, 2026-01-05 to 2026-12-20\n"
            "parts of Garage.txt on 2027-01-04\n"
            "\n"
            "BIKE.91: 3 rides, 2,721 km\n"
            "  part     since       distance   time  interval        state             what\n"
            "  service  2026-07-04  1,500 km  50:00  every 6 months  due, 0 days left\n"
            "  chain    2026-03-01  2,700 km  90:15  every 3000 km   due, 300 km left  KMC X11\n"
            "  chains: 1 replaced, 21 km on average\n"
            "    2026-01-01 to 2026-03-01  21 km  1:00  59 days  KMC X10\n"
            "\n"
            "gravel: 3 rides, 1,710 km\n"
            "  part       since       distance   time  interval     state       what\n"
            "  tyre-rear  2026-02-10  1,710 km  65:00  every 100 h  35:00 left\n"
            "\n"
            "spare: no rides\n"
            "  part   since       distance  time  interval       state          what\n"
            "  chain  2026-05-01      0 km  0:00  every 2000 mi  3,219 km left\n");
}

TEST(PartsCommand, TagsChooseTheRidesAndMilesConvertTheIntervals) {
  MemoryCommandHost host;
  bikes(host);
  host.settings["VELOTRAK_UNITS"] = "mi";
  // Asking for gravel alone leaves BIKE.91 unread, so its ride tagged gravel is missing, and
  // --no-tag drops the indoor one. That leaves 1 ride of 60. The 328 days run from 2026-02-10 to
  // 2027-01-04.
  EXPECT_EQ(run(host, {"--no-tag", "indoor", "--bike", "GRAVEL", "--format", "json"}), 0);
  EXPECT_EQ(
      host.output,
      "{\n"
      "  \"files\": [\"RideInfo.dat\"],\n"
      "  \"with_tags\": [],\n"
      "  \"without_tags\": [\"indoor\"],\n"
      "  \"garage\": \"Garage.txt\",\n"
      "  \"today\": \"2027-01-04\",\n"
      "  \"units\": {\"distance\": \"mi\", \"time\": \"h\"},\n"
      "  \"bikes\": [\n"
      "    {\"bike\": \"gravel\", \"rides\": 1, \"distance\": 60, \"undated\": 0,\n"
      "     \"parts\": [\n"
      "        {\"part\": \"tyre-rear\", \"what\": \"\", \"since\": \"2026-02-10\", \"line\": 5, "
      "\"rides\": 1, \"distance\": 60, \"hours\": 3, \"days\": 328, \"every\": {\"amount\": "
      "100, \"unit\": \"h\"}, \"state\": \"ok\", \"used\": 3, \"limit\": 100, \"left\": 97,\n"
      "         \"earlier\": [], \"average\": null}]}]\n"
      "}\n");
  host.output.clear();
  // The host still has miles set, so the limit of 2000 mi stays as written; the listing in
  // kilometres shows it as 3,219.
  EXPECT_EQ(run(host, {"--bike", "spare", "--format", "json", "BIKE.91"}), 0);
  EXPECT_NE(host.output.find("\"limit\": 2000, \"left\": 2000"), std::string::npos) << host.output;
}

TEST(PartsCommand, AGarageLineThatCannotBeReadIsNamedAndTheOthersStillCount) {
  MemoryCommandHost host;
  bikes(host);
  host.memory.files["Garage.txt"] +=
      "2026-13-01 BIKE.91 chain\n2026-06-01 spare chain every 5 furlongs\n";
  // The status is 1 because of the two lines, though the listing is still printed.
  EXPECT_EQ(run(host, {"--bike", "spare"}), 1);
  EXPECT_EQ(host.errors,
            "velotrak: Garage.txt: line 7: the date '2026-13-01' cannot be read (YYYY-MM-DD)\n"
            "velotrak: Garage.txt: line 8: unknown unit 'furlongs' (km, mi, h, days, weeks, "
            "months, years)\n");
  EXPECT_NE(host.output.find("spare: no rides"), std::string::npos);
}

TEST(PartsCommand, FailuresOnStandardError) {
  const struct {
    std::vector<std::string_view> args;
    const char* errors;
  } cases[] = {
      {{"--garage", "none.txt"},
       "velotrak: none.txt: No such file (velotrak parts add BIKE PART begins one)\n"},
      {{"--bike", "tandem"}, "velotrak: parts: no bike 'tandem' in Garage.txt\n"},
      {{"--bike", "BIKE.91", "missing.dat"}, "velotrak: missing.dat: No such file\n"},
  };
  for (const auto& c : cases) {
    // A new host for each case keeps the errors of one out of the next.
    MemoryCommandHost host;
    bikes(host);
    EXPECT_EQ(run(host, c.args), 1) << c.errors;
    EXPECT_EQ(host.errors, c.errors);
  }
}

TEST(PartsAdd, AppendsALineThatReadsBack) {
  MemoryCommandHost host;
  bikes(host);
  // The first add has to end this line before it writes its own, or the entry would become part of
  // the comment.
  host.memory.files["Garage.txt"] = "# no line end at the end";
  // The words after the part are joined into the text, and the part is put in lower case. The
  // interval may come as two words, as one after "=", or without a blank as in 4000km; the file
  // gets the same form for each. Without --date the entry is for today.
  EXPECT_EQ(run(host, {"add", "BIKE.91", "Chain", "KMC", "X11", "--every", "3000", "km"}), 0);
  EXPECT_EQ(run(host, {"add", "gravel", "service", "--every=6 months", "--date", "12-1-26"}), 0);
  // Text that reads like an interval is written in double quotes, so that only the real one after
  // it is read as such.
  EXPECT_EQ(run(host, {"add", "gravel", "tyre", "every 3 km", "--every", "4000km"}), 0);
  EXPECT_EQ(run(host, {"add", "gravel", "pads", "--every", "100", "h"}), 0);
  EXPECT_EQ(host.memory.files["Garage.txt"],
            "# no line end at the end\n"
            "2027-01-04 BIKE.91 chain KMC X11 every 3000 km\n"
            "2026-12-01 gravel service every 6 months\n"
            "2027-01-04 gravel tyre \"every 3 km\" every 4000 km\n"
            "2027-01-04 gravel pads every 100 h\n");
  EXPECT_EQ(host.output,
            "Garage.txt: added 2027-01-04 BIKE.91 chain KMC X11 every 3000 km\n"
            "Garage.txt: added 2026-12-01 gravel service every 6 months\n"
            "Garage.txt: added 2027-01-04 gravel tyre \"every 3 km\" every 4000 km\n"
            "Garage.txt: added 2027-01-04 gravel pads every 100 h\n");
  EXPECT_EQ(host.errors, "");
}

TEST(PartsAdd, RefusesWhatItCannotWrite) {
  const struct {
    std::vector<std::string_view> args;
    const char* message;
  } usage[] = {
      {{"add", "BIKE.91"}, "velotrak: parts add: BIKE PART [WHAT] expected"},
      {{"add", "my bike", "chain"},
       "velotrak: parts add: the bike 'my bike' is no word (a data file's name or a bike: tag's "
       "value)"},
      {{"add", "BIKE.91", "2nd"},
       "velotrak: parts add: the part '2nd' is no word (a letter, then letters, digits, '-', '_')"},
      {{"add", "BIKE.91", "chain", "--every", "3000"},
       "velotrak: parts add: --every needs a unit: --every 3000 km"},
      {{"add", "BIKE.91", "chain", "--every", "3000 parsecs"},
       "velotrak: parts add: unknown unit 'parsecs' (km, mi, h, days, weeks, months, years)"},
      {{"add", "BIKE.91", "chain", "--format", "json"},
       "velotrak: parts add: '--format' is for the listing"},
      {{"--every", "3000 km"}, "velotrak: parts: '--every' is for 'parts add'"},
      {{"add", "BIKE.91", "chain", "--date", "soon"},
       "velotrak: parts add: the date 'soon' cannot be read (YYYY-MM-DD)"},
      {{"add", "BIKE.91", "chain", "--every", "-5", "km"},
       "velotrak: parts add: the interval '-5' is no number above 0"},
      {{"add", "BIKE.91", "chain", "--every", "-5km"},
       "velotrak: parts add: the interval '-5' is no number above 0"},
      {{"add", "BIKE.91", "chain", "--every", "0 km"},
       "velotrak: parts add: the interval '0' is no number above 0"},
      {{"add", "BIKE.91", "chain", "--every", "many", "km"},
       "velotrak: parts add: the interval 'many' is no number above 0: --every 3000 km"},
      {{"add", "BIKE.91", "chain", "KMC\nX11"},
       "velotrak: parts add: the text cannot hold a line end (a line of the garage is one entry)"},
      {{"add", "BIKE.91", "chain", "KMC", "X11\r"},
       "velotrak: parts add: the text cannot hold a line end (a line of the garage is one entry)"},
  };
  // These are refused by the words alone, before a host is involved. A value such as -5 is taken
  // as the interval's number and not as an option, so the message can name it.
  for (const auto& c : usage) {
    const auto options = options_of(c.args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(options)) << c.message;
    EXPECT_EQ(std::get<UsageError>(options).message, c.message);
  }
  const struct {
    std::vector<std::string_view> args;
    const char* errors;
  } refused[] = {
      {{"add", "BIKE.91", "chain", "--date", "2027-01-05"},
       "velotrak: parts add: the date 2027-01-05 is after today\n"},
      {{"add", "BIKE.91", "chain", "\"quoted\" every 3 km"},
       "velotrak: parts add: the text cannot be written so that it reads back (a double quote at "
       "its start or with an interval's words at its end)\n"},
  };
  // These pass parts_options and are refused by run_parts, with status 2 as for wrong usage.
  for (const auto& c : refused) {
    MemoryCommandHost host;
    // The data file makes BIKE.91 a known bike; otherwise the refusal would be about the bike and
    // not about the date or the text.
    host.memory.files["BIKE.91"] = "";
    EXPECT_EQ(run(host, c.args), 2);
    EXPECT_EQ(host.errors, c.errors);
    // Uses count because the map's operator[] would itself create the entry that must not exist.
    EXPECT_EQ(host.memory.files.count("Garage.txt"), 0u);
  }
}

// A bike that check would call unknown is refused before a line is written,
// in check's words (a bike that the garage names already, "spare", is no
// better known for it); a bike known by a data file beside the garage or by
// its rides' bike: tag is taken.
TEST(PartsAdd, RefusesABikeThatNamesNothing) {
  MemoryCommandHost host;
  bikes(host);
  // This file lies one directory below the garage, so neither its name nor that of the directory
  // makes a bike known.
  host.memory.files["bikes/TANDEM"] = "\"1-5-2026\",30,100,20.5,20,1,\"ride\"\r\n";
  const std::string before = host.memory.files["Garage.txt"];
  // "indoor" is a tag of a ride, but not a bike: tag, so it does not name a bike either.
  for (const std::string_view bike : {"NoSuchBike", "bikes", "TANDEM", "indoor", "spare"}) {
    host.errors.clear();
    EXPECT_EQ(run(host, {"add", bike, "chain"}), 2) << bike;
    EXPECT_EQ(host.errors, "velotrak: parts add: the bike '" + std::string(bike) +
                               "' names no data file and no bike: tag\n");
  }
  // One comparison after the loop is enough, since a line written for any of the five names would
  // still be there.
  EXPECT_EQ(host.memory.files["Garage.txt"], before);
  EXPECT_EQ(host.output, "");
  host.errors.clear();
  // Names are matched without regard to case, against a data file or a bike: tag, but written to
  // the garage as they were typed.
  for (const std::string_view bike : {"bike.91", "GRAVEL", "rideinfo.DAT"}) {
    EXPECT_EQ(run(host, {"add", bike, "chain"}), 0) << bike << ": " << host.errors;
  }
  // Cutting off the old content leaves just the lines added, in the order of the calls.
  EXPECT_EQ(host.memory.files["Garage.txt"].substr(before.size()),
            "2027-01-04 bike.91 chain\n2027-01-04 GRAVEL chain\n2027-01-04 rideinfo.DAT chain\n");
}

}  // namespace
}  // namespace velotrak
