/*
 * Leaves the terminal check on standard error to the standard-streams helper.
 */
#include "host/posix_recording_host.h"

#include "host/standard_streams.h"

namespace velotrak {

bool PosixRecordingHost::error_is_terminal() const { return standard_error_is_terminal(); }

}  // namespace velotrak
