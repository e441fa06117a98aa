// FIT recordings made by gpsbabel from a GPX, imported through the host's
// file reader and gpsbabel runner.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/file_chunk_reader.h"
#include "host/gpsbabel_process.h"
#include "temp_directory.h"
#include "tools/recordings/import_fakes.h"
#include "tools/recordings/import_run.h"
#include "tools/recordings/track_files.h"

namespace velotrak {
namespace {

// The stream is a temporary, so it is flushed and closed at the end of this statement and the
// importer can open the file right after. Binary mode keeps FIT and gzip bytes from newline
// translation.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes a FIT file afresh for each test. The generated route covers 600 s at 5 m/s, a 300 s pause
// and 600 s at 8 m/s, and gpsbabel turns its GPX into ride.fit in the temporary directory.
class FitImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Asking for the version is a cheap probe: a skip here also keeps the test body from running.
    const GpsbabelOutcome version =
        gpsbabel_.run({"-V"}, nullptr, [](std::string_view) { return true; });
    if (version.status == GpsbabelOutcome::Status::not_installed) {
      GTEST_SKIP() << "gpsbabel is not installed";
    }
    const auto gpx = temp_.path() / "ride.gpx";
    write_file(gpx, testing::gpx_of(testing::Route().ride(600, 5.0).pause(300).ride(600, 8.0)));
    const GpsbabelOutcome made =
        gpsbabel_.run({"-i", "gpx", "-f", gpx.string(), "-o", "garmin_fit", "-F", path("ride.fit")},
                      nullptr, [](std::string_view) { return true; });
    ASSERT_EQ(made.exit_status, 0) << made.message;
    fit_ = read_file(path("ride.fit"));
    // A FIT header alone takes 14 bytes, so a file no longer than that holds no messages. This
    // also catches a failed read, which gives an empty string.
    ASSERT_GT(fit_.size(), 14u);
  }

  std::string path(const char* name) const { return (temp_.path() / name).string(); }

  // Clears the report but keeps data_, so a second import in the same test meets the rides stored
  // by the first.
  int import(const std::vector<std::string>& paths) {
    report_ = {};
    data_.rewind();
    return run_import(paths, {}, data_, data_, files_, gpsbabel_, report_);
  }

  testing::TimeZone utc_{"UTC0"};
  TempDirectory temp_;
  GpsbabelProcess gpsbabel_;
  FileChunkReader files_;
  testing::MemoryRideFile data_;
  ImportReport report_;
  std::string fit_;
};

TEST_F(FitImportTest, PlainAndGzippedFitGiveTheRide) {
  // The expected figures follow from the route: 600 x 5 + 600 x 8 = 7800 m in 1200 moving seconds,
  // hence 23.4 km/h on average and 28.8 km/h (8 m/s) at most. The pause must not count as riding
  // time.
  write_file(path("ride.fit.gz"), testing::gzip_of(fit_));
  ASSERT_EQ(import({path("ride.fit")}), 0) << report_.errors;
  ASSERT_EQ(data_.rides.size(), 1u);
  const RideRecord& ride = data_.rides[0];
  EXPECT_EQ(ride.date, "06-12-2026");
  EXPECT_NEAR(ride.trip_distance, 7.8, 7.8 * 0.005);
  EXPECT_NEAR(ride.total_time, 1200 / 3600.0, 1200 / 3600.0 * 0.005);
  EXPECT_NEAR(ride.average_speed, 23.4, 23.4 * 0.005);
  EXPECT_NEAR(ride.max_speed, 28.8, 28.8 * 0.005);
  EXPECT_EQ(ride.comments, "ride.fit");

  // The gzipped copy goes through gpsbabel's standard input: the same ride.
  ASSERT_EQ(import({path("ride.fit.gz")}), 0) << report_.errors;
  EXPECT_EQ(data_.rides.size(), 1u);
  EXPECT_TRUE(report_.output.starts_with("skipped (already in RideInfo.dat) 06-12-2026  7.80 km"))
      << report_.output;
}

TEST_F(FitImportTest, ACorruptFitIsGpsbabelsError) {
  write_file(path("cut.fit"), fit_.substr(0, fit_.size() / 2));
  EXPECT_EQ(import({path("cut.fit")}), 1);
  EXPECT_TRUE(data_.rides.empty());
  // Only the start is compared, because what follows the colon is gpsbabel's own text.
  const std::string start = "velotrak: " + path("cut.fit") + ": gpsbabel failed (exit status 1): ";
  EXPECT_TRUE(report_.errors.starts_with(start)) << report_.errors;
}

TEST_F(FitImportTest, WithoutGpsbabel) {
  // SetUp still needs the real gpsbabel to make ride.fit; just this import gets a runner whose
  // program does not exist, which is why it bypasses import().
  GpsbabelProcess missing("velotrak-no-such-gpsbabel");
  report_ = {};
  EXPECT_EQ(run_import({path("ride.fit")}, {}, data_, data_, files_, missing, report_), 1);
  EXPECT_EQ(report_.errors,
            "velotrak: " + path("ride.fit") + ": reading FIT files needs gpsbabel\n");
  EXPECT_TRUE(data_.rides.empty());
}

}  // namespace
}  // namespace velotrak
