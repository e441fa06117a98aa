// The import of GPS recordings on large files, for bench/import.sh:
//   import_pipeline generate FILE [POINTS]   a GPX of POINTS (1,000,000)
//                                            points at 1 s, one track
//   import_pipeline read FILE...             reads them as `velotrak import
//                                            --dry-run` does, prints the
//                                            report, the time and max RSS
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "host/file_chunk_reader.h"
#include "host/gpsbabel_process.h"
#include "tools/recordings/import_run.h"

namespace {

using namespace velotrak;

// Points every second of a ride at 7 m/s near 47 N, 8 E, the heading
// turning slowly, as a bike computer writes them (elevation, time, an
// extension with heart rate).
int generate(const char* path, long points) {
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

class NoRides : public RideSource, public RideSink {
 public:
  bool next(RideRecord&) override { return false; }
  void append(const RideRecord&) override {}
};

int read(const std::vector<std::string>& paths) {
  FileChunkReader files;
  GpsbabelProcess gpsbabel;
  NoRides rides;
  ImportOptions options;
  options.dry_run = true;
  ImportReport report;
  const auto start = std::chrono::steady_clock::now();
  const int status = run_import(paths, options, rides, rides, files, gpsbabel, report);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::fputs(report.output.c_str(), stdout);
  std::fputs(report.errors.c_str(), stderr);
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("read in %.3f s, max RSS %ld KB\n", elapsed.count(), usage.ru_maxrss);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "generate") == 0) {
    return generate(argv[2], argc >= 4 ? std::atol(argv[3]) : 1000000);
  }
  if (argc >= 3 && std::strcmp(argv[1], "read") == 0) {
    return read(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "usage: import_pipeline generate FILE [POINTS] | read FILE...\n");
  return 2;
}
