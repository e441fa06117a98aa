// The import as the subcommand runs it, in memory: the program's own data
// file channel over files held in memory, the recordings from a fake host.
#include "tools/recordings/import_command.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/command_table.h"
#include "tools/memory_command_host.h"
#include "tools/recordings/import_fakes.h"
#include "tools/recordings/track_files.h"

namespace velotrak {
namespace {

using testing::Route;

class FakeRecordingHost final : public RecordingHost {
 public:
  testing::MemoryFiles files;
  bool terminal = false;

  ChunkReader& recordings() override { return files; }
  FolderReader& folders() override { return files; }
  const LocalZone& zone() const override { return zone_; }
  bool error_is_terminal() const override { return terminal; }
  double now() const override { return testing::ride_start + 86400.0; }

 private:
  testing::FixedZone zone_;
};

struct ImportCommand {
  MemoryCommandHost host;
  FakeRecordingHost recordings;

  int run(std::vector<std::string> args) {
    host.output.clear();
    host.errors.clear();
    args.insert(args.begin(), "import");
    std::vector<std::string_view> views(args.begin(), args.end());
    const auto line = parse_command_line(command_table(), views);
    const auto options = import_options(std::get<CommandLine>(line), host);
    return run_import_command(std::get<ImportCommandOptions>(options), host, recordings);
  }
};

TEST(ImportCommandTest, RidesGoIntoTheDataFileThroughTheProgramsChannel) {
  ImportCommand import;
  import.recordings.files.files["a.gpx"] = testing::gpx_of(Route().ride(3600, 10.0), "A");
  import.recordings.files.files["b.gpx"] =
      testing::gpx_of(Route(testing::ride_start + 86400).ride(1800, 10.0), "B \"quoted\"");

  // A dry run creates nothing.
  EXPECT_EQ(import.run({"--dry-run", "b.gpx", "a.gpx"}), 0);
  EXPECT_TRUE(import.host.memory.files.empty());

  // The file is created and the rides appended in the order ridden.
  EXPECT_EQ(import.run({"b.gpx", "a.gpx"}), 0) << import.host.errors;
  EXPECT_EQ(import.host.memory.files.at("RideInfo.dat"),
            "\"06-12-2026\",36,36,36,36,1,\"A\"\r\n"
            "\"06-13-2026\",36,54,18,36,.5,\"B 'quoted'\"\r\n");
  EXPECT_EQ(import.host.output,
            "a.gpx: added 06-12-2026  36.00 km  1.00 h  A\n"
            "b.gpx: added 06-13-2026  18.00 km  0.50 h  B 'quoted'\n"
            "2 added, 0 skipped, 0 failed\n");

  // Again into a file of another name, written by hand before: the odometer
  // runs on from its last line, which lacks its line end.
  import.host.memory.files["BIKE.91"] = "\"6-1-26\",20,100.5,10,15,.67,\"Typed\"";
  EXPECT_EQ(import.run({"--file", "BIKE.91", "a.gpx"}), 0);
  EXPECT_EQ(import.host.memory.files.at("BIKE.91"),
            "\"6-1-26\",20,100.5,10,15,.67,\"Typed\"\r\n"
            "\"06-12-2026\",36,136.5,36,36,1,\"A\"\r\n");
}

// A line that is no ride is named with its number; the rides of the other
// lines still count (the odometer runs on from the last of them), and the
// status says that something is wrong.
TEST(ImportCommandTest, ADamagedLineIsNamedAndTheOthersStillCount) {
  ImportCommand import;
  import.recordings.files.files["a.gpx"] = testing::gpx_of(Route().ride(3600, 10.0), "A");
  const std::string damaged =
      "\"6-1-26\",20,100.5,10,15,.67,\"Typed\"\r\n"
      "\"6-2-26\",1E+99,1,2,3,4,\"\"\r\n"
      "\"6-3-26\",1,2\r\n";
  import.host.memory.files["RideInfo.dat"] = damaged;
  EXPECT_EQ(import.run({"a.gpx"}), 1);
  EXPECT_EQ(import.host.errors,
            "velotrak: RideInfo.dat: line 2: the maximum speed '1E+99' is too large for a number\n"
            "velotrak: RideInfo.dat: line 3: ends after the odometer: 3 of the 7 fields\n");
  EXPECT_EQ(import.host.output,
            "a.gpx: added 06-12-2026  36.00 km  1.00 h  A\n"
            "1 added, 0 skipped, 0 failed\n");
  EXPECT_EQ(import.host.memory.files.at("RideInfo.dat"),
            damaged + "\"06-12-2026\",36,136.5,36,36,1,\"A\"\r\n");
}

TEST(ImportCommandTest, EverySportWhenAskedFor) {
  ImportCommand import;
  testing::TcxOptions run;
  run.sport = "Running";
  import.recordings.files.files["run.tcx"] = testing::tcx_document(Route().ride(600, 3.0), run);
  EXPECT_EQ(import.run({"run.tcx"}), 0);
  EXPECT_EQ(import.host.output, "run.tcx: skipped (running)\n0 added, 1 skipped, 0 failed\n");
  EXPECT_EQ(import.run({"--all-sports", "run.tcx"}), 0);
  EXPECT_TRUE(import.host.output.starts_with("run.tcx: added 06-12-2026  1.80 km"))
      << import.host.output;
}

}  // namespace
}  // namespace velotrak
