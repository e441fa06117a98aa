#pragma once

#include <string>

#include "base/error_code.h"
#include "data/file_host.h"

namespace velotrak {

// The channel's message for a failed open of the file at `path`: for
// reading, a missing file is "File not found" unless a directory of its
// path is missing.
ErrorCode open_failure(int err, OpenMode mode, const std::string& path);

// The message for a failed read, write, cut or sync of an open file (a
// file size limit counts as a full disk).
ErrorCode io_failure(int err);

}  // namespace velotrak
