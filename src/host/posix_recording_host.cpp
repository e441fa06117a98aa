/*
 * Reads the wall clock and checks standard error for the import.
 */
#include "host/posix_recording_host.h"

#include <time.h>

#include "host/standard_streams.h"

namespace velotrak {

bool PosixRecordingHost::error_is_terminal() const { return standard_error_is_terminal(); }

double PosixRecordingHost::now() const {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // At present-day values a double resolves about 0.24 microseconds, not single nanoseconds.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace velotrak
