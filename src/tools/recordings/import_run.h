#pragma once

#include <string>
#include <vector>

#include "tools/recordings/chunk_reader.h"
#include "tools/recordings/import_hosts.h"
#include "tools/recordings/local_zone.h"
#include "tools/recordings/ride_from_track.h"

namespace velotrak {

struct ImportOptions {
  DistanceUnit unit = DistanceUnit::kilometres;
  bool dry_run = false;                         // report, append nothing
  bool all_sports = false;                      // take every sport, not only bicycle rides
  std::string data_file_name = "RideInfo.dat";  // as the report shows it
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
// of it is added; parts left out for their sport (or a FIT file that is no
// activity) are said on standard output: "FILE: skipped (running)",
// "FILE: skipped, not an activity (settings)".
//
// Then, under the data file's lock, the rides read are taken in the order
// of their start times: "FILE: added DATE  TRIP km  HOURS h  COMMENT" for a
// new one, appended with the odometer of the last ride of the file (or of
// this import) plus its trip; "FILE: skipped (already in NAME) ..." for
// one whose recording_key equals a ride's of the file (date, trip, time
// and maximum speed as typed), "FILE: skipped (twice in this import) ..."
// for one equal to a ride added before it. A dry run says "would add", "would
// skip" and writes nothing. The comment is the recording's name for the
// ride, else its file name.
//
// A line of the data file that is no ride is named on standard error; the
// rides of the other lines still count.
//
// The last line: "12 added, 3 skipped, 1 failed" ("12 would be added, 3
// would be skipped, 1 failed"). Returns the exit status: 0, or 1 when a
// recording (or a folder) could not be read or a ride could not be stored,
// when the data file holds damaged lines, or when it failed (its failure is
// then the last line, on standard error).
int run_import(const std::vector<std::string>& arguments, const ImportOptions& options,
               ImportHosts& hosts);

}  // namespace velotrak
