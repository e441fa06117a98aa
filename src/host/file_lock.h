#pragma once

#include <string>

namespace velotrak {

// Takes the data file's exclusive lock (flock) on `fd`, the one that every
// program appending to or replacing the file takes in turn. It is tried
// without blocking and again every few milliseconds, so that a break or an
// end request still ends the program while another holds it. A failure other
// than the wait is "Path/File access error" with the host's reason for `name`.
void lock_data_file(int fd, const std::string& name);

}  // namespace velotrak
