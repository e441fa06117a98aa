// The recordings and data files that bench/import.sh imports:
//   import_pipeline gpx FILE [POINTS]          a GPX of POINTS (1,000,000)
//                                              points at 1 s, one track
//   import_pipeline folder DIR [COUNT] [POINTS]
//       COUNT (1,000) recordings of POINTS (1,200) points each, one ride a
//       day: GPX, TCX and FIT activities in turn, every other one gzipped,
//       in DIR/rides/ and two folders below it; and every FIT activity again,
//       plain, in DIR/fit/, for gpsbabel to read
//   import_pipeline rides FILE [COUNT]         a data file of COUNT
//                                              (100,000) rides
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <numbers>
#include <string>

#include "tools/recordings/fit_builder.h"
#include "tools/recordings/track_files.h"

namespace {

using namespace velotrak;

// Points every second of a ride at 7 m/s near 47 N, 8 E, the heading
// turning slowly, as a bike computer writes them (elevation, time, an
// extension with heart rate).
int gpx(const char* path, long points) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  std::fputs(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"import_pipeline\" "
      "xmlns=\"http://www.topografix.com/GPX/1/1\" "
      "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\">\n"
      "<metadata><name>Generated</name></metadata>\n"
      "<trk><name>A very long ride</name><trkseg>\n",
      out);
  const long start = 1781247600;  // 2026-06-12T07:00:00Z
  const double metres_per_degree = 111195.0;
  double lat = 47.0, lon = 8.0;
  for (long i = 0; i < points; ++i) {
    const double heading = i / 600.0;
    lat += 7.0 * std::cos(heading) / metres_per_degree;
    lon += 7.0 * std::sin(heading) / (metres_per_degree * std::cos(lat * std::numbers::pi / 180.0));
    const time_t t = static_cast<time_t>(start + i);
    struct tm fields {};
    gmtime_r(&t, &fields);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &fields);
    std::fprintf(out,
                 "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele><time>%s</time>"
                 "<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>%ld</gpxtpx:hr>"
                 "</gpxtpx:TrackPointExtension></extensions></trkpt>\n",
                 lat, lon, 400.0 + 50.0 * std::sin(i / 900.0), when, 100 + i % 60);
  }
  std::fputs("</trkseg></trk>\n</gpx>\n", out);
  return std::fclose(out) == 0 ? 0 : 1;
}

bool write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) std::perror(path.c_str());
  return static_cast<bool>(out);
}

// A FIT activity as a bike computer writes it: a record a second with
// position and wheel distance, compressed timestamps in every other file,
// a lap and the session at the end.
std::string fit_activity(std::int64_t start, long points, bool compressed) {
  using testing::FitBuilder;
  FitBuilder fit(testing::FitLayout().compressed_timestamps(compressed));
  fit.file_id(FitFileType::activity, start);
  const double metres_per_degree = earth_radius_m * std::numbers::pi / 180.0;
  for (long i = 0; i < points; ++i) {
    const double metres = 6.5 * static_cast<double>(i);
    fit.record(testing::FitRecordFields(start + i)
                   .position(47.0, 8.0 + metres / metres_per_degree)
                   .distance(metres)
                   .speed(6.5));
  }
  const double seconds = static_cast<double>(points - 1);
  fit.lap(testing::FitLapFields()
              .timestamp(start + points - 1)
              .start_time(start)
              .total_elapsed_time(seconds)
              .total_timer_time(seconds)
              .total_distance(6.5 * seconds));
  fit.session(testing::FitSessionFields()
                  .timestamp(start + points - 1)
                  .start_time(start)
                  .total_elapsed_time(seconds)
                  .total_timer_time(seconds)
                  .total_distance(6.5 * seconds)
                  .max_speed(6.5));
  return fit.bytes();
}

int folder(const std::string& dir, long count, long points) {
  const std::string rides = dir + "/rides", fit_dir = dir + "/fit";
  for (const std::string& made :
       {dir, rides, rides + "/Activity", rides + "/Activity/2026", fit_dir}) {
    ::mkdir(made.c_str(), 0755);
  }
  // Three hours apart, the last one before the day the rides of the tests
  // begin: a ride dated after tomorrow would be refused.
  const double first = testing::ride_start - 10800.0 * static_cast<double>(count);
  for (long i = 0; i < count; ++i) {
    const double start = first + 10800.0 * static_cast<double>(i);
    const testing::Route route = testing::Route(start).ride(static_cast<double>(points - 1), 6.5);
    const std::string where = i % 3 == 0   ? rides
                              : i % 3 == 1 ? rides + "/Activity"
                                           : rides + "/Activity/2026";
    const std::string name = where + "/ride-" + std::to_string(i);
    std::string bytes, suffix;
    switch (i % 3) {
      case 0:
        bytes = testing::gpx_of(route, "Ride " + std::to_string(i));
        suffix = ".gpx";
        break;
      case 1: {
        testing::TcxOptions options;
        options.device_scale = 1.0;
        options.lap_seconds = 300;
        bytes = testing::tcx_document(route, options);
        suffix = ".tcx";
        break;
      }
      default:
        bytes = fit_activity(static_cast<std::int64_t>(start), points, i % 2 == 0);
        suffix = ".fit";
        if (!write(fit_dir + "/ride-" + std::to_string(i) + ".fit", bytes)) return 1;
        break;
    }
    if (i % 2 == 1) {
      bytes = testing::gzip_of(bytes);
      suffix += ".gz";
    }
    if (!write(name + suffix, bytes)) return 1;
  }
  return 0;
}

// `count` names in `dir` of one small GPX ride (hard links): the copies a
// rider's backups leave in a folder.
int copies(const std::string& dir, long count) {
  ::mkdir(dir.c_str(), 0755);
  const std::string first = dir + "/copy-0.gpx";
  if (!write(first, testing::gpx_of(testing::Route(testing::ride_start - 86400.0).ride(59, 6.5),
                                    "Copied"))) {
    return 1;
  }
  for (long i = 1; i < count; ++i) {
    const std::string name = dir + "/copy-" + std::to_string(i) + ".gpx";
    if (::link(first.c_str(), name.c_str()) != 0) {
      std::perror(name.c_str());
      return 1;
    }
  }
  return 0;
}

// Rides of earlier years, one a day, as the data file holds them.
int ride_file(const char* path, long count) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  double odometer = 0.0;
  for (long i = 0; i < count; ++i) {
    const double trip = 10.0 + static_cast<double>(i % 50);
    odometer += trip;
    std::fprintf(out, "\"%02ld-%02ld-%04ld\",%.1f,%.2f,%.2f,%.1f,%.2f,\"Ride %ld\"\r\n", 1 + i % 12,
                 1 + i % 28, 1700 + i / 336, 30.0 + static_cast<double>(i % 20), odometer, trip,
                 20.0 + static_cast<double>(i % 7), trip / 20.0, i);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const auto number = [&](int at, long otherwise) {
    return argc > at ? std::atol(argv[at]) : otherwise;
  };
  if (argc >= 3 && std::strcmp(argv[1], "gpx") == 0) return gpx(argv[2], number(3, 1000000));
  if (argc >= 3 && std::strcmp(argv[1], "copies") == 0) return copies(argv[2], number(3, 20000));
  if (argc >= 3 && std::strcmp(argv[1], "folder") == 0) {
    return folder(argv[2], number(3, 1000), number(4, 1200));
  }
  if (argc >= 3 && std::strcmp(argv[1], "rides") == 0) return ride_file(argv[2], number(3, 100000));
  std::fprintf(stderr,
               "usage: import_pipeline gpx FILE [POINTS] | folder DIR [COUNT] [POINTS] | "
               "rides FILE [COUNT]\n");
  return 2;
}
