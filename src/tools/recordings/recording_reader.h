#pragma once

#include <string>
#include <vector>

#include "tools/recordings/chunk_reader.h"
#include "tools/recordings/gpsbabel_runner.h"
#include "tools/recordings/track_reader.h"

namespace velotrak {

// The tracks of one recording file, or why it has none.
struct RecordingContent {
  bool ok = false;
  ReadError error;  // when not ok
  std::vector<TrackResult> tracks;
};

// Reads one recording, its format told by its content: GPX or TCX (XML),
// FIT (through gpsbabel, which turns it into GPX), any of them compressed
// with gzip. A plain FIT file is given to gpsbabel by its path; a gzipped
// one is inflated into gpsbabel's standard input. Errors: the reader's
// (with lines) for the XML; "unknown format" at line 1 for anything else;
// "empty file" for an empty one;
// no line for a file that cannot be read, corrupt gzip data and gpsbabel's
// failures ("reading FIT files needs gpsbabel" when it is not installed).
RecordingContent read_recording(const std::string& path, ChunkReader& files,
                                GpsbabelRunner& gpsbabel);

}  // namespace velotrak
