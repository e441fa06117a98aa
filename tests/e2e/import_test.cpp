// velotrak import through the real program: recordings made here and the
// ones real devices wrote, folders, what cannot be opened or held, the
// progress line on a terminal, and memory under a limit.

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "harness/velotrak_screens.h"
#include "tools/recordings/track_files.h"

namespace velotrak::e2e {
namespace {

namespace fs = std::filesystem;
using velotrak::testing::gpx_of;
using velotrak::testing::gzip_of;
using velotrak::testing::Route;
using velotrak::testing::tcx_document;
using velotrak::testing::TcxOptions;

constexpr double kDay = 86400.0;

HeadlessResult velotrak(const ScratchDir& dir, std::vector<std::string> args,
                        Environment env = Environment()) {
  args.insert(args.begin(), velotrak_binary());
  return run_headless(dir, "", env, std::move(args));
}

Environment utc() {
  Environment env;
  env.set("TZ", "UTC");
  return env;
}

// The numbers of a data file line: max speed, odometer, trip, average,
// time.
struct LineNumbers {
  double max_speed, odometer, trip, average, time;
};

std::map<std::string, LineNumbers> lines_by_comment(const std::string& data) {
  std::map<std::string, LineNumbers> lines;
  const std::regex line("\"[^\"]*\",([^,]*),([^,]*),([^,]*),([^,]*),([^,]*),\"([^\"]*)\"\r\n");
  for (auto it = std::sregex_iterator(data.begin(), data.end(), line); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    lines[m[6]] = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]),
                   std::stod(m[5])};
  }
  return lines;
}

// Writes a file, making the folders on its way.
void write_into(const ScratchDir& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories((dir / name).parent_path());
  dir.write_file(name, bytes);
}

// An hour at 10 m/s: 36 km, 1 h, 36 km/h.
std::string hour_at_36(const std::string& name, double start = velotrak::testing::ride_start) {
  return gpx_of(Route(start).ride(3600, 10.0), name);
}

TEST(Import, AddsARideAsARiderTypesItAndSkipsItTheSecondTime) {
  ScratchDir dir;
  const std::string old = "\"6-11-26\",30,1000.1,20,15,1.5,\"Old\"\r\n";
  dir.write_file("RideInfo.dat", old);
  dir.write_file("morning.gpx", hour_at_36("Morning ride"));
  HeadlessResult first = velotrak(dir, {"import", "morning.gpx"}, utc());
  ASSERT_TRUE(first.status);
  EXPECT_EQ(*first.status, ExitStatus::exit_code(0)) << first.err;
  EXPECT_EQ(first.out,
            "morning.gpx: added 06-12-2026  36.00 km  1.00 h  Morning ride\n"
            "1 added, 0 skipped, 0 failed\n");
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(dir.read_file("RideInfo.dat"),
            old + "\"06-12-2026\",36,1036.1,36,36,1,\"Morning ride\"\r\n");

  const auto after_first = dir.read_file("RideInfo.dat");
  HeadlessResult second = velotrak(dir, {"import", "morning.gpx"}, utc());
  ASSERT_TRUE(second.status);
  EXPECT_EQ(*second.status, ExitStatus::exit_code(0));
  EXPECT_EQ(second.out,
            "morning.gpx: skipped (already in RideInfo.dat, line 2) 06-12-2026  36.00 km  1.00 h  "
            "Morning ride\n"
            "0 added, 1 skipped, 0 failed\n");
  EXPECT_EQ(dir.read_file("RideInfo.dat"), after_first);
}

// Given late first, the rides still go into the file in the order they
// were ridden, each odometer the one before plus its trip.
TEST(Import, RidesInTheOrderOfTheirStartAndTheOdometerChained) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", "\"6-1-26\",30,100,20,15,1.5,\"Old\"\r\n");
  dir.write_file("c.gpx", hour_at_36("Third", velotrak::testing::ride_start + 2 * kDay));
  dir.write_file("a.tcx.gz", gzip_of(tcx_document(Route().ride(1800, 5.0), {})));
  dir.write_file("b.gpx", hour_at_36("Second", velotrak::testing::ride_start + kDay));
  const HeadlessResult result = velotrak(dir, {"import", "c.gpx", "b.gpx", "a.tcx.gz"}, utc());
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(dir.read_file("RideInfo.dat"),
            "\"6-1-26\",30,100,20,15,1.5,\"Old\"\r\n"
            "\"06-12-2026\",18,109,9,18,.5,\"2026-06-12T07:00:00Z\"\r\n"
            "\"06-13-2026\",36,145,36,36,1,\"Second\"\r\n"
            "\"06-14-2026\",36,181,36,36,1,\"Third\"\r\n");
}

TEST(Import, MilesDryRunAndTheLocalDate) {
  ScratchDir dir;
  dir.write_file("ride.gpx", hour_at_36("Late"));
  Environment env;
  env.set("VELOTRAK_UNITS", "mi");
  env.set("TZ", "Pacific/Kiritimati");  // UTC+14: 07:00 UTC is 21:00 that day
  HeadlessResult result = velotrak(dir, {"import", "--dry-run", "ride.gpx"}, env);
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(result.out,
            "ride.gpx: would add 06-12-2026  22.37 mi  1.00 h  Late\n"
            "1 would be added, 0 would be skipped, 0 failed\n");
  EXPECT_FALSE(dir.exists("RideInfo.dat")) << "a dry run wrote the data file";
  env.set("TZ", "Pacific/Pitcairn");  // UTC-8: 07:00 UTC is 23:00 the day before
  result = velotrak(dir, {"import", "--dry-run", "--units", "km", "ride.gpx"}, env);
  EXPECT_EQ(result.out,
            "ride.gpx: would add 06-11-2026  36.00 km  1.00 h  Late\n"
            "1 would be added, 0 would be skipped, 0 failed\n");
}

// A broken recording adds nothing; the good one beside it is still
// imported, and the status says that one failed.
TEST(Import, BrokenFilesAreNamedAndTheOthersStillAdded) {
  ScratchDir dir;
  const std::string old = "\"6-11-26\",30,1000,20,15,1.5,\"Old\"\r\n";
  dir.write_file("RideInfo.dat", old);
  const std::string good = gpx_of(Route().ride(600, 10.0), "Good");
  dir.write_file("cut.gpx", good.substr(0, good.size() / 2));
  dir.write_file("good.gpx", good);
  dir.write_file("notes.txt", "just some text\n");
  dir.write_file("route.gpx", "<gpx version=\"1.1\"><rte><rtept lat=\"1\" lon=\"2\"/></rte></gpx>");
  HeadlessResult result =
      velotrak(dir, {"import", "cut.gpx", "notes.txt", "missing.gpx", "route.gpx"}, utc());
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  EXPECT_EQ(result.out, "route.gpx: skipped (a route, not a ride)\n0 added, 1 skipped, 3 failed\n");
  EXPECT_EQ(dir.read_file("RideInfo.dat"), old);
  EXPECT_TRUE(std::regex_match(result.err,
                               std::regex("velotrak: cut\\.gpx: line \\d+: [a-z ]+\n"
                                          "velotrak: notes\\.txt: line 1: unknown format\n"
                                          "velotrak: missing\\.gpx: No such file or directory\n")))
      << result.err;
  result = velotrak(dir, {"import", "cut.gpx", "good.gpx"}, utc());
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  EXPECT_EQ(result.out,
            "good.gpx: added 06-12-2026  6.00 km  0.17 h  Good\n"
            "1 added, 0 skipped, 1 failed\n");
  EXPECT_EQ(dir.read_file("RideInfo.dat"), old + "\"06-12-2026\",36,1006,6,36,.17,\"Good\"\r\n");
}

// Lap figures no ride has give way to the points' own; without points
// they refuse the recording.
TEST(Import, LapFiguresNoRideHasAreNotTaken) {
  ScratchDir dir;
  TcxOptions options;
  options.lap_totals = {{36000000, 30000}};
  dir.write_file("long.tcx", tcx_document(Route().ride(600, 5.0), options));
  options.lap_totals = {{1e307, 1e308}};
  dir.write_file("huge.tcx", tcx_document(Route().ride(600, 5.0), options));
  const HeadlessResult result = velotrak(dir, {"import", "long.tcx", "huge.tcx"}, utc());
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_TRUE(result.out.starts_with("long.tcx: added 06-12-2026  3.00 km  0.17 h")) << result.out;
  EXPECT_NE(result.out.find("huge.tcx: skipped (the same ride as long.tcx) 06-12-2026  3.00 km"),
            std::string::npos)
      << result.out;
}

// A data file with rides after a stray end-of-data mark takes no ride: one
// line names the file and the mark's line, and the file stays as it was.
TEST(Import, RidesAfterAnEndMarkRefuseTheImport) {
  ScratchDir dir;
  const std::string old =
      "\"6-11-26\",30,1000,20,15,1.5,\"Old\"\r\n\x1a"
      "\"6-12-26\",30,1030,20,15,1.5,\"A\"\r\n"
      "\"6-13-26\",30,1060,20,15,1.5,\"B\"\r\n";
  dir.write_file("RideInfo.dat", old);
  dir.write_file("one.gpx", hour_at_36("One"));
  dir.write_file("two.gpx", hour_at_36("Two", velotrak::testing::ride_start + kDay));
  for (const char* dry : {"--dry-run", ""}) {
    std::vector<std::string> args = {"import", "one.gpx", "two.gpx"};
    if (*dry != 0) args.insert(args.begin() + 1, dry);
    const HeadlessResult result = velotrak(dir, args, utc());
    ASSERT_TRUE(result.status);
    EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "velotrak: RideInfo.dat: line 2: an end-of-data mark with 2 rides after it: nothing "
              "added (velotrak edit joins them)\n");
    EXPECT_EQ(dir.read_file("RideInfo.dat"), old);
  }
}

// A device's folder: recordings in it and below, any letter case, gzipped
// or not; other files ignored, a link to a folder not followed, a FIFO an
// error of its own at once, without waiting for a writer.
TEST(Import, AFolderOfADevice) {
  ScratchDir dir;
  write_into(dir, "GARMIN/Activity/a.gpx", hour_at_36("A"));
  write_into(dir, "GARMIN/Activity/Old/B.GPX.GZ",
             gzip_of(hour_at_36("B", velotrak::testing::ride_start - kDay)));
  write_into(dir, "GARMIN/Activity/notes.txt", "not a recording");
  write_into(dir, "GARMIN/Activity/._a.gpx", "resource fork of another system");
  write_into(dir, "Elsewhere/c.gpx", hour_at_36("C", velotrak::testing::ride_start + kDay));
  fs::create_directory_symlink(dir / "Elsewhere", dir / "GARMIN/Activity/Linked");
  ASSERT_EQ(::mkfifo((dir / "GARMIN/Activity/pipe.fit").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "named.gpx").c_str(), 0600), 0);

  const HeadlessResult result = velotrak(dir, {"import", "GARMIN/", "named.gpx"}, utc());
  ASSERT_TRUE(result.status) << "the import waited for a FIFO";
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  EXPECT_EQ(result.err,
            "velotrak: GARMIN/Activity/pipe.fit: not a regular file\n"
            "velotrak: named.gpx: not a regular file\n");
  EXPECT_EQ(result.out,
            "GARMIN/Activity/Old/B.GPX.GZ: added 06-11-2026  36.00 km  1.00 h  B\n"
            "GARMIN/Activity/a.gpx: added 06-12-2026  36.00 km  1.00 h  A\n"
            "2 added, 0 skipped, 2 failed\n");
}

// On a terminal, standard error shows which recording is being read, one
// line rewritten in place and cleared at the end; in a pipe, nothing.
TEST(Import, TheProgressLineOnlyOnATerminal) {
  TerminalSession s;
  s.dir().write_file("a.gpx", hour_at_36("A"));
  s.dir().write_file("b.gpx", hour_at_36("B", velotrak::testing::ride_start + kDay));
  s.set_env("TZ", "UTC");
  s.set_argv({velotrak_binary(), "import", "--dry-run", "a.gpx", "b.gpx"});
  s.start();
  const std::optional<ExitStatus> status = s.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, ExitStatus::exit_code(0));
  const std::string& raw = s.raw_output();
  EXPECT_NE(raw.find("\rreading 1 of 2: a.gpx\x1b[K\rreading 2 of 2: b.gpx\x1b[K\r\x1b[K"),
            std::string::npos)
      << raw;
  EXPECT_EQ(s.row_text(1).substr(0, 43), "a.gpx: would add 06-12-2026  36.00 km  1.00");
  EXPECT_TRUE(s.row_text(3).starts_with("2 would be added, 0 would be skipped, 0 failed"));

  ScratchDir dir;
  dir.write_file("a.gpx", hour_at_36("A"));
  const HeadlessResult piped = velotrak(dir, {"import", "--dry-run", "a.gpx"}, utc());
  EXPECT_EQ(piped.err, "");
}

// Recordings that would take unbounded memory (names of 64 KiB in every
// track, 128 MiB of them; elements nested ten million deep) read within an
// address-space limit of 32 MiB: a ride or a clean refusal, never an abort.
TEST(Import, MemoryStaysBoundedUnderALimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
#endif
  ScratchDir dir;
  std::string tracks = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  const std::string name(64 << 10, 'n');
  for (int i = 0; i < 2000; ++i) {
    tracks += "<trk><name>" + name + "</name><trkseg><trkpt lat=\"0\" lon=\"" +
              std::to_string(i / 1000.0) +
              "\"><time>2026-06-12T07:" + (i / 60 % 60 < 10 ? "0" : "") +
              std::to_string(i / 60 % 60) + ":" + (i % 60 < 10 ? "0" : "") +
              std::to_string(i % 60) + "Z</time></trkpt></trkseg></trk>\n";
  }
  tracks += "</gpx>\n";
  dir.write_file("names.gpx.gz", gzip_of(tracks));
  std::string nested = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\">";
  nested.reserve(nested.size() + 3 * 10'000'000);
  for (int i = 0; i < 10'000'000; ++i) nested += "<a>";
  dir.write_file("nested.gpx.gz", gzip_of(nested));
  tracks.clear();
  nested.clear();

  const HeadlessResult result =
      run_headless(dir, "", utc(),
                   {"/usr/bin/prlimit", "--as=" + std::to_string(32 << 20), "--", velotrak_binary(),
                    "import", "--dry-run", "names.gpx.gz", "nested.gpx.gz"});
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1)) << result.err;
  // Tracks of one point each: no distance, no time.
  EXPECT_EQ(result.out,
            "names.gpx.gz: would skip (empty)\n0 would be added, 1 would be skipped, 1 failed\n");
  EXPECT_EQ(result.err, "velotrak: nested.gpx.gz: line 1: elements nested more than 100 deep\n");
}

// Two imports at once into one file, of recordings that partly overlap:
// each holds the data file's lock from reading the rides there to its last
// append, so every ride is in the file once and each odometer is the one
// of the line before plus its trip.
TEST(Import, TwoImportsAtOnceAddEveryRideOnce) {
  ScratchDir dir;
  dir.write_file("RideInfo.dat", "\"6-1-26\",20,100,10,15,.67,\"Typed\"\r\n");
  const int per_folder = 120;
  for (int i = 0; i < 3 * per_folder; ++i) {
    const std::string folder = i < per_folder ? "first" : i < 2 * per_folder ? "both" : "second";
    write_into(
        dir, folder + "/ride" + std::to_string(i) + ".gpx",
        gpx_of(Route(velotrak::testing::ride_start - 400 * kDay + i * kDay).ride(60 + i % 7, 5.0),
               "Ride " + std::to_string(i)));
  }
  const std::string run = "'" + velotrak_binary() + "' import";
  dir.write_file("both.sh", "cd '" + dir.path().string() + "' || exit 1\n" + "TZ=UTC " + run +
                                " first both > a.out 2>&1 &\n" + "TZ=UTC " + run +
                                " both second > b.out 2>&1 &\n" + "wait\n");
  ASSERT_EQ(std::system(("sh '" + (dir / "both.sh").string() + "'").c_str()), 0);

  const std::map<std::string, LineNumbers> lines =
      lines_by_comment(dir.read_file("RideInfo.dat").value_or(""));
  EXPECT_EQ(lines.size(), 1u + 3 * per_folder) << "a ride twice, or one missing";
  // In file order: each odometer the one before plus the trip.
  const std::string data = dir.read_file("RideInfo.dat").value_or("");
  const std::regex line("\"[^\"]*\",[^,]*,([^,]*),([^,]*),[^,]*,[^,]*,\"[^\"]*\"\r\n");
  double odometer = 0.0;
  std::size_t count = 0;
  for (auto it = std::sregex_iterator(data.begin(), data.end(), line); it != std::sregex_iterator();
       ++it, ++count) {
    const double this_odometer = std::stod((*it)[1]), trip = std::stod((*it)[2]);
    if (count > 0) {
      EXPECT_NEAR(this_odometer, odometer + trip, 0.006) << "line " << count + 1;
    }
    odometer = this_odometer;
  }
  EXPECT_EQ(count, 1u + 3 * per_folder);
  // Between them they added every ride once and skipped the others.
  std::size_t added = 0, skipped = 0;
  for (const char* out : {"a.out", "b.out"}) {
    const std::string said = dir.read_file(out).value_or("");
    std::smatch summary;
    ASSERT_TRUE(
        std::regex_search(said, summary, std::regex("(\\d+) added, (\\d+) skipped, 0 failed\n$")))
        << said;
    added += std::stoul(summary[1]);
    skipped += std::stoul(summary[2]);
  }
  EXPECT_EQ(added, 3u * per_folder);
  EXPECT_EQ(skipped, 1u * per_folder);
}

// ------------------------------------------------------ the GPX quirks

// A gpx element without a namespace, and a byte order mark before <?xml,
// as programs write them.
TEST(Import, GpxWithoutANamespaceOrWithAByteOrderMark) {
  ScratchDir dir;
  velotrak::testing::GpxOptions no_namespace;
  no_namespace.version = "";
  velotrak::testing::GpxOptions byte_order_mark;
  byte_order_mark.byte_order_mark = true;
  dir.write_file("plain.gpx", velotrak::testing::gpx_document(
                                  {{Route().ride(3600, 10.0), "Plain", ""}}, no_namespace));
  dir.write_file("bom.gpx",
                 velotrak::testing::gpx_document(
                     {{Route(velotrak::testing::ride_start + kDay).ride(3600, 10.0), "Marked", ""}},
                     byte_order_mark));
  const HeadlessResult result = velotrak(dir, {"import", "plain.gpx", "bom.gpx"}, utc());
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(result.out,
            "plain.gpx: added 06-12-2026  36.00 km  1.00 h  Plain\n"
            "bom.gpx: added 06-13-2026  36.00 km  1.00 h  Marked\n"
            "2 added, 0 skipped, 0 failed\n");
}

// --------------------------------------------- FIT courses from gpsbabel

// A course file as gpsbabel writes it from a GPX (-o garmin_fit): a route,
// however timed its records (route planners make the times up), skipped
// with the status of success.
TEST(Import, ACourseFileThatGpsbabelWroteIsARoute) {
  if (std::system("command -v gpsbabel > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "gpsbabel is not installed";
  }
  ScratchDir dir;
  dir.write_file("ride.gpx",
                 gpx_of(Route().ride(600, 5.0).pause(300).ride(600, 8.0), "Course ride"));
  const std::string make =
      "cd '" + dir.path().string() + "' && gpsbabel -i gpx -f ride.gpx -o garmin_fit -F ride.fit";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const HeadlessResult result = velotrak(dir, {"import", "ride.fit"}, utc());
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(result.out, "ride.fit: skipped (a route, not a ride)\n0 added, 1 skipped, 0 failed\n");
  EXPECT_FALSE(dir.exists("RideInfo.dat"));
}

// ------------------------------------------- the rider's settings, tags

// The rider's config file decides the units and the date form the import
// writes; VELOTRAK_UNITS wins over it, --units over both. --tag tags every
// ride of the import, after the tags of the recording.
TEST(Import, TheRidersSettingsAndTags) {
  ScratchDir dir;
  write_into(dir, "config/velotrak/config", "# mine\nunits = mi\ndate-order = day-first\n");
  dir.write_file("ride.gpx", hour_at_36("Late"));
  Environment env = utc();
  env.set("XDG_CONFIG_HOME", (dir / "config").string());
  HeadlessResult result =
      velotrak(dir, {"import", "--tag", "bike:gravel", "--tag", "commute", "ride.gpx"}, env);
  ASSERT_TRUE(result.status);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(0)) << result.err;
  EXPECT_EQ(result.out,
            "ride.gpx: added 12-06-2026  22.37 mi  1.00 h  Late bike:gravel #commute\n"
            "1 added, 0 skipped, 0 failed\n");
  EXPECT_EQ(dir.read_file("RideInfo.dat"),
            "\"12-06-2026\",22.4,22.37,22.37,22.4,1,\"Late bike:gravel #commute\"\r\n");
  // The same ride in km is the one already there, its date read day first.
  env.set("VELOTRAK_UNITS", "km");
  result = velotrak(dir, {"import", "ride.gpx"}, env);
  EXPECT_EQ(result.out,
            "ride.gpx: skipped (already in RideInfo.dat, line 1) 12-06-2026  36.00 km  1.00 h  "
            "Late\n0 added, 1 skipped, 0 failed\n");
  result = velotrak(dir, {"import", "--dry-run", "--units", "mi", "--tag", "two words", "ride.gpx"},
                    env);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(2));
  EXPECT_TRUE(result.err.starts_with("velotrak: import: 'two words' is no tag\n")) << result.err;
  // A config file that cannot be read is named, and nothing is imported.
  write_into(dir, "config/velotrak/config", "units = furlongs\n");
  env.unset("VELOTRAK_UNITS");
  result = velotrak(dir, {"import", "ride.gpx"}, env);
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  EXPECT_NE(result.err.find("config: line 1: "), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

// ------------------------------------------- what real devices recorded

enum Kind { added, skipped, refused };

// What the import says of one recording of the folder, on its line after
// "FILE: " (refused: on standard error after "velotrak: FILE: "); a
// warning, when given, is said on standard error before.
struct Outcome {
  const char* file;
  bool in_tree;  // shipped in tests/data/recordings (its licence allows it)
  Kind kind;
  const char* says;
  const char* warning = nullptr;
};

const Outcome kRecordings[] = {
    // python-fitparse (MIT)
    {"2013-02-06-12-11-14.fit", true, skipped, "skipped (running)"},
    // The climb is the session's total_ascent.
    {"2015-10-13-08-43-15.fit", true, added,
     "added 10-13-2015  11.54 km  0.43 h  2015-10-13-08-43-15.fit climb:66m\n"},
    {"Activity.fit", true, skipped, "skipped (running)"},
    {"MonitoringFile.fit", true, skipped, "skipped, not an activity (monitoring)"},
    {"Settings.fit", true, skipped, "skipped, not an activity (settings)"},
    {"WorkoutIndividualSteps.fit", true, skipped, "skipped, not an activity (workout)"},
    {"activity-filecrc.fit", true, refused, "damaged FIT file: wrong checksum"},
    // A run, then a settings file whose header is damaged.
    {"activity-settings-corruptheader.fit", true, skipped, "skipped (running)",
     "damaged (bad header) after the ride's summary: the rest left out"},
    {"activity-unexpected-eof.fit", true, skipped, "skipped (running)",
     "cut short at 21:22: the ride up to there"},
    {"compressed-speed-distance.fit", true, skipped, "skipped (running)"},
    {"developer-types-sample.fit", true, skipped, "skipped (running)"},
    {"elemnt-bolt-no-application-id-inside-developer-data-id.fit", true, added,
     "added 08-21-2017  0.96 km  0.04 h"},
    {"event_timestamp.fit", true, skipped, "skipped (lap swimming)"},
    // Two devices on one ride: one ride, the first to start.
    {"garmin-edge-820-bike.fit", true, skipped,
     "skipped (the same ride as DEVICE/garmin-fenix-5-bike.fit) 06-12-2017  0.46 km  0.02 h"},
    {"garmin-fenix-5-bike.fit", true, added, "added 06-12-2017  0.46 km  0.02 h"},
    {"garmin-fenix-5-run.fit", true, skipped, "skipped (running)"},
    {"garmin-fenix-5-walk.fit", true, skipped, "skipped (walking)"},
    {"sample-activity-indoor-trainer.fit", true, added,
     "added 11-02-2011  0.00 km  0.63 h  sample-activity-indoor-trainer.fit climb:4m #indoor\n"},
    // gpxpy (Apache-2.0)
    {"around-visnjan-with-car.gpx", true, added, "added 12-18-2020  2.73 km  0.09 h"},
    // Seven tracks without times and one with five timed points of 21.
    {"cerknicko-without-times.gpx", true, added,
     "added 08-05-2010  0.05 km  0.02 h  ACTIVE LOG #8"},
    {"gpx1.0_with_all_fields.gpx", true, skipped, "skipped (empty)"},
    // Its track's type is "t": a sport, and not cycling.
    {"gpx1.1_with_all_fields.gpx", true, skipped, "skipped (t)"},
    {"gpx_with_garmin_extension.gpx", true, skipped, "skipped (a route, not a ride)"},
    {"route.gpx", true, skipped, "skipped (a route, not a ride)"},
    {"track-with-empty-segment.gpx", true, added, "added 07-06-2013  0.09 km  0.01 h"},
    {"unicode.gpx", true, skipped, "skipped (a route, not a ride)"},
    // Its byte order mark read, its waypoints are no ride.
    {"unicode_with_bom_noencoding.gpx", true, skipped, "skipped (a route, not a ride)"},
    // python-tcxparser (BSD)
    {"sup_activity_1.tcx", true, skipped, "skipped (other)"},
    {"test.tcx", true, skipped, "skipped (running)"},
    // The second set, under the licences its README names.
    {"cp_cptr003.fit", true, skipped, "skipped (a route, not a ride)"},
    {"mk_valid_only_contain_fileid.fit", true, skipped, "skipped (empty)"},
    // The ride of its laps (13.68 km, 1.27 h), the point whose latitude is
    // "no" left out.
    {"tg_bad.tcx", true, added,
     "added 12-27-2020  13.68 km  1.27 h  2020-12-27T15:43:49.000+01:00\n"},
    {"gc_2013-04-11-17-32-50.fit", false, added,
     "added 04-11-2013  43.66 km  1.89 h  gc_2013-04-11-17-32-50.fit climb:146m\n"},
    // No positions, but a road ride (sub_sport road): not indoors.
    {"mk_activity_lowbattery.fit", false, added,
     "added 05-29-2020  28.16 km  1.10 h  mk_activity_lowbattery.fit climb:381m\n"},
    {"al2_920xt-triathlon.fit", false, added,
     "added 12-14-2014  20.11 km  0.68 h  al2_920xt-triathlon.fit climb:104m  "
     "(its swim, run and transitions left out)"},
    {"al2_310xt-ows.fit", false, skipped, "skipped (open water swimming)"},
    {"gb_garmin-virb-ultra-30.fit", false, added, "added 06-28-2017  1.70 km  0.06 h"},
    {"gb_lezyne_super_gps-garmin_fit-sample-bad-endian.fit", false, added,
     "added 08-18-2019  8.07 km  0.50 h",
     "damaged (bad message definition) after the ride's summary: the rest left out"},
    // Strava's type 17, a virtual ride; its climb from the points.
    {"sl_6909869014.gpx", false, added,
     "added 04-22-2016  28.59 km  1.05 h  Zwift Session climb:227m #virtual\n"},
    {"gc_activity_165850259_multi-session.tcx", false, added,
     "added 12-01-2011  0.00 km  1.49 h  2011-12-01T12:59:37Z #indoor  (its runs left out)"},
    // Made for one fault each. The same ride in several forms is one ride.
    {"made/edge200_basetype_0x0C.fit", false, added, "added 05-02-2012  1.12 km  0.06 h"},
    {"made/edge200_original.fit", false, skipped,
     "skipped (the same ride as DEVICE/made/edge200_basetype_0x0C.fit)"},
    {"made/glitch_run.gpx", false, skipped,
     "skipped (the same ride as DEVICE/made/glitch_run.tcx) 04-11-2013  0.60 km  0.03 h"},
    {"made/glitch_run.tcx", false, added, "added 04-11-2013  0.60 km  0.03 h"},
    {"made/steady.gpx", false, skipped, "skipped (the same ride as DEVICE/made/glitch_run.tcx)"},
    {"made/steady.tcx", false, skipped, "skipped (the same ride as DEVICE/made/glitch_run.tcx)"},
    {"made/strava_type_1.gpx", false, added, "added 04-22-2016  0.90 km  0.03 h"},
    {"made/strava_type_17.gpx", false, skipped,
     "skipped (the same ride as DEVICE/made/strava_type_1.gpx) 04-22-2016  0.90 km  0.03 h  "
     "Zwift type 17 #virtual\n"},
    {"made/strava_type_18.gpx", false, skipped,
     "skipped (the same ride as DEVICE/made/strava_type_1.gpx) 04-22-2016  0.90 km  0.03 h  "
     "Zwift type 18 #ebike\n"},
    // Points of no position: indoors.
    {"made/tcx_multisport.tcx", false, added,
     "added 12-14-2014  4.80 km  0.17 h  2014-12-14T01:06:40Z #indoor  (its run left out)"},
};

// What the devices themselves counted (their session messages, or the sum
// of a TCX's laps), and their own max speed where they wrote one.
struct DeviceFigures {
  const char* file;
  double metres, seconds, max_kmh;
};

const DeviceFigures kDeviceFigures[] = {
    {"2015-10-13-08-43-15.fit", 11536.43, 1558.198, 13.784 * 3.6},
    {"elemnt-bolt-no-application-id-inside-developer-data-id.fit", 963.65, 132.0, 10.596 * 3.6},
    {"garmin-fenix-5-bike.fit", 459.52, 60.363, 8.65 * 3.6},
    {"sample-activity-indoor-trainer.fit", 0.0, 2261.85, 0.0},
    {"gc_2013-04-11-17-32-50.fit", 43660, 1.89 * 3600, 43.2},
    {"mk_activity_lowbattery.fit", 28160, 1.10 * 3600, 50.4},
    {"al2_920xt-triathlon.fit", 20110, 0.68 * 3600, 0.0},
    {"gb_garmin-virb-ultra-30.fit", 1700, 0.06 * 3600, 0.0},
    {"gb_lezyne_super_gps-garmin_fit-sample-bad-endian.fit", 8070, 0.50 * 3600, 0.0},
    {"made/glitch_run.tcx", 600, 0.03 * 3600, 18.05},
};

// Imports the folder `recordings` as a rider would and checks the outcome
// of each of its files in the table (every file of it must have a row):
// the rides of the FIT files with the device's own distance (within 0.5%)
// and time (within 1%), or within the rounding to 0.01 where that is more,
// a max speed never above the device's, and the odometer chained.
void expect_outcomes(const fs::path& recordings, bool in_tree_only) {
  ScratchDir dir;
  fs::create_directory_symlink(recordings, dir / "DEVICE");
  const HeadlessResult result = velotrak(dir, {"import", "DEVICE"}, utc());
  ASSERT_TRUE(result.status);
  std::size_t counts[3] = {0, 0, 0};
  std::set<std::string> named;
  for (const Outcome& row : kRecordings) {
    if (in_tree_only && !row.in_tree) continue;
    SCOPED_TRACE(row.file);
    const std::string path = "DEVICE/" + std::string(row.file);
    const std::string line = (row.kind == refused ? "velotrak: " : "") + path + ": " + row.says;
    const std::string& stream = row.kind == refused ? result.err : result.out;
    const std::size_t at = stream.find(line);
    EXPECT_TRUE(at != std::string::npos && (at == 0 || stream[at - 1] == '\n')) << line << "\n"
                                                                                << stream;
    if (row.warning) {
      const std::string warning = "velotrak: " + path + ": " + row.warning + "\n";
      EXPECT_NE(result.err.find(warning), std::string::npos) << warning << result.err;
    }
    ++counts[row.kind];
    named.insert(row.file);
  }
  for (const auto& entry : fs::recursive_directory_iterator(recordings)) {
    const std::string file = fs::relative(entry.path(), recordings).string();
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() &&
        (extension == ".fit" || extension == ".gpx" || extension == ".tcx")) {
      EXPECT_EQ(named.count(file), 1u) << file << " has no outcome in the table";
    }
  }
  EXPECT_EQ(*result.status, ExitStatus::exit_code(counts[refused] > 0 ? 1 : 0));
  EXPECT_TRUE(result.out.ends_with(std::to_string(counts[added]) + " added, " +
                                   std::to_string(counts[skipped]) + " skipped, " +
                                   std::to_string(counts[refused]) + " failed\n"))
      << result.out;

  const std::string data = dir.read_file("RideInfo.dat").value_or("");
  const std::map<std::string, LineNumbers> lines = lines_by_comment(data);
  for (const DeviceFigures& device : kDeviceFigures) {
    if (named.count(device.file) == 0) continue;
    SCOPED_TRACE(device.file);
    // The ride's comment: its name, then its tags.
    std::string comment = device.file;
    comment = comment.substr(comment.find('/') + 1);
    if (device.file == std::string("made/glitch_run.tcx")) comment = "2013-04-11T12:00:00Z";
    auto it = lines.lower_bound(comment);
    ASSERT_TRUE(it != lines.end() && it->first.starts_with(comment)) << comment;
    EXPECT_NEAR(it->second.trip * 1000, device.metres, std::max(device.metres * 0.005, 5.0));
    EXPECT_NEAR(it->second.time * 3600, device.seconds, std::max(device.seconds * 0.01, 18.0));
    if (device.max_kmh > 0) {
      EXPECT_LE(it->second.max_speed, device.max_kmh + 0.05);
    }
  }
  // In file order (the order the rides were ridden) each odometer is the
  // one of the line before plus its trip.
  const std::regex line("\"[^\"]*\",[^,]*,([^,]*),([^,]*),[^,]*,[^,]*,\"[^\"]*\"\r\n");
  double odometer = 0.0;
  std::size_t count = 0;
  for (auto it = std::sregex_iterator(data.begin(), data.end(), line); it != std::sregex_iterator();
       ++it, ++count) {
    odometer += std::stod((*it)[2]);
    EXPECT_NEAR(std::stod((*it)[1]), odometer, 0.006) << "line " << count + 1;
  }
  EXPECT_EQ(count, counts[added]);
}

// The recordings whose licences let them be shipped: in every clone.
TEST(Import, TheRecordingsOfRealDevicesInTheTree) {
  expect_outcomes(VELOTRAK_TREE_RECORDINGS_DIR, true);
}

// All of them, those of other licences too, where the folder beside the
// project holds them.
TEST(Import, TheRecordingsOfRealDevices) {
  const fs::path recordings = VELOTRAK_RECORDINGS_DIR;
  if (!fs::exists(recordings / "gc_2013-04-11-17-32-50.fit")) {
    GTEST_SKIP() << "the recordings under licences that do not let them be shipped (GPL, AGPL, "
                    "the FIT SDK's) are not in "
                 << recordings;
  }
  expect_outcomes(recordings, false);
}

}  // namespace
}  // namespace velotrak::e2e
