#pragma once

#include <string>
#include <vector>

#include "data/ride_record.h"
#include "tools/recordings/chunk_reader.h"
#include "tools/recordings/gpsbabel_runner.h"
#include "tools/recordings/ride_from_track.h"

namespace velotrak {

// The rides already in the data file, in file order, read once.
class RideSource {
 public:
  virtual ~RideSource() = default;
  // The next ride into `ride`; false after the last.
  virtual bool next(RideRecord& ride) = 0;
};

// Where new rides go: the data file's append path.
class RideSink {
 public:
  virtual ~RideSink() = default;
  virtual void append(const RideRecord& ride) = 0;
};

struct ImportOptions {
  DistanceUnit unit = DistanceUnit::kilometres;
  bool dry_run = false;                         // report, append nothing
  std::string data_file_name = "RideInfo.dat";  // as the report shows it
};

// What an import run says: lines for standard output and standard error,
// each ending in '\n'.
struct ImportReport {
  std::string output;
  std::string errors;
};

// Imports each recording of `paths` as one ride per track, in order:
// "added DATE  TRIP km  HOURS h  COMMENT" for a new ride, appended to
// `sink` (unless a dry run); "skipped (already in NAME) ..." for a track
// whose date, trip distance and total time (as the file writes them) equal
// a ride of `existing` or one added before it in this run;
// "velotrak: FILE: line L: reason" (or "velotrak: FILE: reason") for a file
// that cannot be read, of which nothing is appended. Every recording is read
// before any ride is appended, and `existing` is read once, after them (not
// at all when no recording gave a track).
// The odometer of a new ride is the last odometer (of the file, then of
// the rides added) plus its trip. Returns the exit status: 0, or 1 when any
// file failed.
int run_import(const std::vector<std::string>& paths, const ImportOptions& options,
               RideSource& existing, RideSink& sink, ChunkReader& files, GpsbabelRunner& gpsbabel,
               ImportReport& report);

}  // namespace velotrak
