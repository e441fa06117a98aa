#include "host/posix_command_shell.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include "host/signals.h"

extern char** environ;

namespace velotrak {

namespace {

// Owns a posix_spawnattr_t for the length of one start.
class SpawnAttributes {
 public:
  SpawnAttributes() : error_(posix_spawnattr_init(&attr_)) {}
  ~SpawnAttributes() {
    if (error_ == 0) posix_spawnattr_destroy(&attr_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // The child starts with the default action for the signals this program
  // ignores or catches (SIGINT is ignored while the child runs, SIGPIPE
  // always) and with no signal blocked.
  int prepare() {
    if (error_ != 0) return error_;
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGPIPE, SIGXFSZ, SIGTERM, SIGHUP, SIGWINCH, SIGQUIT}) sigaddset(&defaults, s);
    sigset_t none;
    sigemptyset(&none);
    if (int e = posix_spawnattr_setsigdefault(&attr_, &defaults)) return e;
    if (int e = posix_spawnattr_setsigmask(&attr_, &none)) return e;
    return posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_{};
  int error_;
};

}  // namespace

int PosixCommandShell::run(const std::string& program,
                           const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnAttributes attributes;
  if (int error = attributes.prepare()) return error;
  // The break key belongs to the child while it runs.
  signals::ignore_interrupts(true);
  struct InterruptsBack {
    ~InterruptsBack() { signals::ignore_interrupts(false); }
  } interrupts_back;
  pid_t child = 0;
  // The program is started as named, without a search of PATH; glibc reports
  // a failed exec here rather than as an exit status of the child.
  if (int error = posix_spawn(&child, program.c_str(), nullptr, attributes.get(), argv.data(),
                              environ)) {
    return error;
  }
  for (;;) {
    int status = 0;
    if (::waitpid(child, &status, 0) == child) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace velotrak
