#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/fatal_error.h"
#include "data/ride_record.h"
#include "tools/recordings/chunk_reader.h"
#include "tools/recordings/local_zone.h"

namespace velotrak {

// What the import needs of the world, each implemented by the host (or a
// test's fake).

// The data file as an import uses it: the rides already in it are read and
// the new ones appended while its lock is held, from open to close, so
// that two imports at once add every ride once and keep the odometer in
// order. Every failure is a FatalError.
class ImportDataFile {
 public:
  virtual ~ImportDataFile() = default;
  // Opens the data file and takes its lock: for appending (creating the
  // file when it is missing) or, for a dry run, for reading only (a missing
  // file then holds no rides).
  virtual void open(bool for_appending) = 0;
  // The next line of the file: true with its ride in `ride` and `damage`
  // empty, or, for a line that is no ride, the line for standard error in
  // `damage` ("velotrak: RideInfo.dat: line 5: Input past end of file\n");
  // false after the last line.
  virtual bool next(RideRecord& ride, std::string& damage) = 0;
  // Appends a ride at the end of the data (after every ride read).
  virtual void append(const RideRecord& ride) = 0;
  // Writes everything out, gives the lock back and closes the file.
  virtual void close() = 0;
  // The line for standard error about a failure of the above:
  // "velotrak: RideInfo.dat: line 5: Input past end of file\n".
  virtual std::string failure_line(const FatalError& error) = 0;
};

// One entry of a folder.
struct FolderEntry {
  enum class Kind {
    file,            // anything that is not a folder (its opening decides)
    folder,          // a folder itself, not a link to one
    link_to_folder,  // a symbolic link to a folder: not followed
  };
  std::string name;
  Kind kind = Kind::file;
};

// The folders given to the import.
class FolderReader {
 public:
  virtual ~FolderReader() = default;
  // Whether `path` names a folder (a link to one included: the rider named
  // it).
  virtual bool is_folder(const std::string& path) = 0;
  // The entries of `folder` but "." and "..", in any order; false with the
  // reason in `error` when it cannot be read.
  virtual bool list(const std::string& folder, std::vector<FolderEntry>& entries,
                    std::string& error) = 0;
};

// Standard output and standard error of the import.
class ImportConsole {
 public:
  virtual ~ImportConsole() = default;
  virtual void output(std::string_view text) = 0;
  virtual void error(std::string_view text) = 0;
  // Whether standard error is a terminal, which then shows the progress.
  virtual bool error_is_terminal() = 0;
};

// What the import needs of the host beyond what every subcommand gets
// (tools/command_host.h): the recordings' files, the folders, the rider's
// time zone, and whether standard error is a terminal.
class RecordingHost {
 public:
  virtual ~RecordingHost() = default;
  virtual ChunkReader& recordings() = 0;
  virtual FolderReader& folders() = 0;
  virtual const LocalZone& zone() const = 0;
  virtual bool error_is_terminal() const = 0;
  // The time now, in seconds since 1970-01-01 00:00:00 UTC.
  virtual double now() const = 0;
};

}  // namespace velotrak
