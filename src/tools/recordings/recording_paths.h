#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/recordings/import_hosts.h"

namespace velotrak {

// Whether a name in a folder is a recording's: it ends in .gpx, .tcx or
// .fit, each also followed by .gz, in any letter case.
bool has_recording_name(std::string_view name);

// The recordings that the import's arguments name, in order: a file
// argument itself (whatever its name: its content decides), and for a
// folder the recordings in it and in the folders below it, each folder's
// entries in byte order of their names. Links to folders inside a folder
// are not followed, and entries whose names begin with a dot (hidden, such
// as the "._" files another system leaves on a device) are passed over. A
// folder that cannot be read goes to `failed` with the reason; the others
// are still walked.
std::vector<std::string> recording_paths(
    const std::vector<std::string>& arguments, FolderReader& folders,
    const std::function<void(const std::string& path, const std::string& reason)>& failed);

}  // namespace velotrak
