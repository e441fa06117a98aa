#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velotrak {

// Takes the data file's exclusive lock (flock) on `fd`, the one that every
// program appending to or replacing the file takes in turn. It is tried
// without blocking and again every few milliseconds, so that a break or an
// end request still ends the program while another holds it. A failure other
// than the wait is "Path/File access error" with the host's reason for `name`.
// With the notice on (the subcommands), a wait of more than a second is
// said on standard error: "velotrak: waiting for NAME: another program
// holds it".
void lock_data_file(int fd, const std::string& name);

// Whether waits for a lock are said on standard error; off for the screens,
// which own the terminal.
void set_lock_wait_notice(bool on);

// Where the screens show a wait of more than a second instead: `sign` is
// called with "waiting for NAME: another program holds it", and with ""
// once the lock is had. None by default.
void set_lock_wait_sign(std::function<void(std::string_view text)> sign);

// What a wait for a lock does between its tries besides acting on the
// requests: the screens take in the keys typed meanwhile, so that the
// break keys act during the wait too. Nothing by default.
void set_lock_wait_hook(std::function<void()> hook);

}  // namespace velotrak
