#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/unique_fd.h"

namespace velotrak {

// How a child program ended.
struct ChildStatus {
  enum class Ending {
    exited,   // it called exit(number)
    killed,   // the signal `number` ended it
    unknown,  // it was reaped elsewhere: nothing is known
  };
  Ending ending = Ending::unknown;
  int number = 0;

  // Ended with exit status 0.
  bool succeeded() const { return ending == Ending::exited && number == 0; }
  // "exit status 3", "killed by signal 9", "ended".
  std::string text() const;
};

// What a child gets besides its argv. Each stream the child does not get
// here is the program's own (the terminal, or where it was redirected).
struct ChildOptions {
  // Standard input is a pipe that the program writes through input(). The
  // program's end does not block (O_NONBLOCK): a child that stops reading
  // is found by a wait for room with a time limit, never by a stuck write.
  bool input_pipe = false;
  // Standard output goes to /dev/null.
  bool discard_output = false;
  // Standard error goes to an in-memory file whose last kErrorTail bytes
  // error_tail() gives (/dev/null when no such file can be made).
  bool keep_error_tail = false;
  // The child has the terminal while it runs (a command shell, an editor):
  // it stays in the program's process group, the program ignores SIGINT
  // until it has ended (the break key is the child's), and afterwards the
  // program takes the terminal's foreground back when the child left it
  // elsewhere (a job-control shell killed before it could give it back).
  // Otherwise the child runs in a process group of its own, and ending it
  // ends every program it started that is still in that group.
  bool on_terminal = false;
  // How long the child has to end after SIGTERM before SIGKILL follows.
  std::chrono::milliseconds grace = std::chrono::seconds(1);
};

// One child program, started from an argv with posix_spawn (never through a
// shell string built from input: whoever wants a shell passes "/bin/sh",
// "-c", the user's own command line). argv[0] is the program's path, used
// as it is, without a search of PATH. The child starts with the default
// action for every signal and none blocked, whatever this program set for
// itself, and inherits no descriptor but its three standard streams (not
// even one opened without O_CLOEXEC).
//
// A child never outlives its owner: the destructor ends one that still runs
// (stop()). Waiting watches the signal pipe of host/signals.h, so that a
// break or an end request acts while the child runs: the child is ended
// first, then the program (end_after_break or end_program). (Before
// signals::install() no request can arrive: the signals act as their
// defaults.)
//
// The command shell and an editor are one call of run_on_terminal() below;
// the spooler of the printer keeps a ChildProcess with the three streams.
class ChildProcess {
 public:
  // The most of a child's standard error that error_tail() keeps.
  static constexpr std::size_t kErrorTail = 4096;

  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv (not empty) as a new child; one that still runs from an
  // earlier start is stopped first. Returns 0, or the errno that kept the
  // child from starting (ENOENT and EACCES for the program, ENOMEM, EMFILE
  // for the pipe), and then nothing runs.
  int start(const std::vector<std::string>& argv, const ChildOptions& options = {});

  // True from a successful start until the child has been waited for.
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The write end of the child's standard input (input_pipe), -1 when there
  // is none or it was closed; close_input() closes it, so that the child
  // reads the end of its input.
  int input() const { return input_.get(); }
  void close_input() { input_.reset(); }

  // The last kErrorTail bytes that the child wrote to its standard error
  // (keep_error_tail), also after it ended; empty until the next start.
  std::string error_tail() const;

  // Waits until the child ends and returns how it ended. A break or an end
  // request that is pending or arrives meanwhile ends the child (stop())
  // and then the program: this call does not return then.
  ChildStatus wait();
  // The same for at most `limit`: nullopt when the child still runs then.
  std::optional<ChildStatus> wait_for(std::chrono::milliseconds limit);

  // Ends the child: SIGTERM (to its process group unless it is on the
  // terminal), SIGKILL when it has not ended within the grace, and waits
  // for it. Requests are left pending; the wait is bounded by the grace.
  // Does nothing when no child runs.
  void stop();

 private:
  // Reaps the child when it has ended (true).
  bool reap_if_ended();
  // Waits until the child has ended or `deadline` has passed; with
  // `act_on_requests` a break or an end request acts as described at wait().
  bool wait_until(std::optional<std::chrono::steady_clock::time_point> deadline,
                  bool act_on_requests);
  void send(int signal_number) const;
  // Once the child has been reaped: the program's SIGINT and the terminal
  // as they were before it started.
  void after_end();

  pid_t pid_ = -1;
  UniqueFd pid_fd_;  // readable once the child has ended; -1 where the kernel has none
  UniqueFd input_;
  UniqueFd errors_;
  ChildOptions options_;
  ChildStatus status_;
  // While an on_terminal child runs: SIGINT's action before it started, and
  // whether the program had the terminal's foreground then.
  struct sigaction saved_interrupt_ {};
  bool interrupt_saved_ = false;
  int terminal_fd_ = -1;
};

// How a run of a program on the terminal went.
struct ChildRun {
  int start_error = 0;  // the errno that kept it from starting; 0 when it ran
  ChildStatus status;   // how it ended, when it ran
};

// Runs argv on the terminal that the program shares with it and waits for
// it to end (ChildProcess with on_terminal; a break or an end request acts
// as described there). Giving the terminal its normal mode first, and
// taking it back afterwards, is the caller's (Display::suspend, resume).
// The command shell of option E:
//   run_on_terminal({"/bin/sh", "-c", "command"})
// An editor on one file (the file is an argument of its own, never part of
// the command line):
//   run_on_terminal({"/bin/sh", "-c", "exec $EDITOR \"$1\"", "sh", file})
ChildRun run_on_terminal(const std::vector<std::string>& argv);

}  // namespace velotrak
