#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/file_names.h"
#include "tools/recordings/chunk_reader.h"
#include "tools/recordings/import_hosts.h"
#include "tools/recordings/local_zone.h"
#include "tools/recordings/ride_from_track.h"

namespace velotrak {

struct ImportOptions {
  DistanceUnit unit = DistanceUnit::kilometres;
  bool dry_run = false;                          // report, append nothing
  bool all_sports = false;                       // take every sport, not only bicycle rides
  std::string data_file_name{kDefaultFileName};  // as the report shows it
  // The time now (seconds since 1970 UTC): a ride dated after tomorrow is
  // refused. Not given: no such check.
  std::optional<double> now;
  // Tags written into the comment of every ride ("bike:gravel", "#commute").
  std::vector<std::string> tags;
  // How the data file's dates are read and the new ones written.
  DateOrder date_order = DateOrder::month_first;
};

// The world of one import.
struct ImportHosts {
  ChunkReader& files;
  FolderReader& folders;
  const LocalZone& zone;
  ImportDataFile& data;
  ImportConsole& console;
};

// Imports the recordings that `arguments` name (files, and the recordings
// of folders: see recording_paths) into the data file.
//
// Every recording is read first, in order; on a terminal, standard error
// shows "reading 3 of 12: NAME" meanwhile, one line rewritten and cleared at
// the end. A recording that cannot be read is named on standard error at
// once ("velotrak: FILE: line L: reason", or without the line), and nothing
// of it is added; what a damaged one still gave is said there too
// ("velotrak: FILE: cut short at 10:32: the ride up to there"). A recording
// without a ride says why on standard output, in one line: "FILE: skipped
// (running)", "FILE: skipped (empty)", "FILE: skipped (a route, not a
// ride)", "FILE: skipped, not an activity (settings)". A ride dated before
// 1980-01-06 (no satellite clock) or after tomorrow, or whose points all
// carry one time, refuses its recording: "the device's clock was wrong
// (1901-12-13)".
//
// Then the rides read are taken in the order of their start times. Two
// recordings that start within a minute of each other and agree within 5%
// in distance are one ride: the one with the device's own figures (FIT,
// then TCX, then GPX; of two alike the first read) is taken, the other says
// "FILE: skipped (the same ride as OTHER)". Under the data file's lock, a
// ride that is already there (the same date, read as a date, trip, time
// and maximum speed, in either unit; or the trip and time of the same
// recording with the other choice of sports) says "FILE: skipped (already
// in NAME, line 12) DATE  TRIP km  HOURS h  COMMENT"; a new one is
// appended with the odometer of the last ride of the file (or of this
// import) plus its trip: "FILE: added DATE  TRIP km  HOURS h  COMMENT",
// followed by what was left out of it ("  (its swim, run and transitions
// left out)"). A ride that cannot be stored (a full disk) says "FILE: not
// added (No space left on device)" and counts as failed. These lines are
// written once the lock is given back, so that a slow reader of the output
// never holds the data file. A dry run says "would add", "would skip" and
// writes nothing. The comment is the recording's name for the ride, else
// its file name.
//
// A line of the data file that is no ride is named on standard error; the
// rides of the other lines still count.
//
// The last line: "12 added, 3 skipped, 1 failed" ("12 would be added, 3
// would be skipped, 1 failed"), each recording counted once (or once per
// ride it holds). Returns the exit status: 0, or 1 when a recording (or a
// folder) could not be read or a ride could not be stored, when the data
// file holds damaged lines, or when it failed (its failure is then the last
// line, on standard error).
int run_import(const std::vector<std::string>& arguments, const ImportOptions& options,
               ImportHosts& hosts);

}  // namespace velotrak
