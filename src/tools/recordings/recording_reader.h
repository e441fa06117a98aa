#pragma once

#include <string>

#include "tools/recordings/chunk_reader.h"
#include "tools/recordings/local_zone.h"
#include "tools/recordings/recording_outcome.h"

namespace velotrak {

// Reads one recording, its format told by its content, not its name: GPX
// or TCX (XML, see TrackReader), FIT (see FitRides), any of them compressed
// with gzip. `all_sports` takes activities of every sport, not only bicycle
// rides. A FIT file whose sessions were not all taken is read twice.
//
// Refusals: the reader's (with lines) for the XML and FIT; "unknown format"
// at line 1 for anything else; "empty file" for an empty one; no line for a
// file that cannot be read and for corrupt gzip data; "out of memory" when
// memory runs out while the file is read (the import goes on with the
// next).
RecordingOutcome read_recording(const std::string& path, ChunkReader& files, const LocalZone& zone,
                                bool all_sports);

}  // namespace velotrak
