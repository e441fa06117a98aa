/*
 * Runs gpsbabel to its end, passing its standard output to a sink piece by piece and keeping the
 * tail of its error output as the message. Input is spooled in full before the child is spawned,
 * so a failing source never leaves a child behind. After the spawn the parent gives up its copies
 * of the child's ends, reads both pipes until they close, and only then waits for the exit status.
 */
#include "host/gpsbabel_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

extern char** environ;

namespace velotrak {

namespace {

// A file descriptor closed when it goes.
class Descriptor {
 public:
  // A negative number stands for no descriptor, and nothing is closed for it. Copying is ruled out
  // because two owners would close the same number twice.
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

GpsbabelOutcome outcome_of(GpsbabelOutcome::Status status, std::string message) {
  GpsbabelOutcome outcome;
  outcome.status = status;
  outcome.message = std::move(message);
  return outcome;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes, so the loop goes on with the rest.
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// The bytes of `source` in a temporary file that is already unlinked,
// positioned at its start; -1 with `error` set on failure.
int spool_to_temporary_file(const ChunkSource& source, std::string& error, bool& source_failed) {
  const char* dir = ::getenv("TMPDIR");
  std::string pattern = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  pattern += "/velotrak-import.XXXXXX";
  Descriptor file(::mkostemp(pattern.data(), O_CLOEXEC));
  if (file.get() < 0) {
    error = std::string("cannot make a temporary file: ") + strerror(errno);
    return -1;
  }
  ::unlink(pattern.c_str());
  for (;;) {
    std::string_view chunk;
    // The flag lets run() tell a failure of the source from one of the temporary file. An empty
    // chunk ends the input, so a source must not give one earlier.
    if (!source(chunk, error)) {
      source_failed = true;
      return -1;
    }
    if (chunk.empty()) break;
    if (!write_all(file.get(), chunk)) {
      error = std::string("cannot write a temporary file: ") + strerror(errno);
      return -1;
    }
  }
  // The child shares this descriptor's file offset. Without the seek it would start at the end and
  // read nothing.
  if (::lseek(file.get(), 0, SEEK_SET) != 0) {
    error = std::string("cannot read a temporary file back: ") + strerror(errno);
    return -1;
  }
  return file.release();
}

bool make_pipe(Descriptor& read_end, Descriptor& write_end) {
  int fds[2];
  // Close-on-exec keeps the pipe ends themselves out of the child; the copies that dup2 makes on
  // descriptors 0 to 2 lack the flag and stay open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end.reset(fds[0]);
  write_end.reset(fds[1]);
  return true;
}

// Spawn settings that give the child default signal handling and an empty
// signal mask, whatever the interactive program has set for itself.
struct SpawnSettings {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // An exec keeps both the signal mask and ignored signals, so both have to be reset explicitly.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
};

// Gives the status as a shell would: an exit with 3 is 3, an end by signal 9 is 128 + 9 = 137.
// When no status can be had it is 127.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

}  // namespace

GpsbabelOutcome GpsbabelProcess::run(const std::vector<std::string>& arguments,
                                     const ChunkSource* standard_input, const ChunkSink& output) {
  using Status = GpsbabelOutcome::Status;
  std::string error;
  Descriptor input;
  if (standard_input != nullptr) {
    bool source_failed = false;
    input.reset(spool_to_temporary_file(*standard_input, error, source_failed));
    if (input.get() < 0)
      return outcome_of(source_failed ? Status::input_failed : Status::failed, error);
  } else {
    input.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (input.get() < 0) return outcome_of(Status::failed, strerror(errno));
  }
  Descriptor out_read, out_write, err_read, err_write;
  if (!make_pipe(out_read, out_write) || !make_pipe(err_read, err_write)) {
    return outcome_of(Status::failed, strerror(errno));
  }

  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(program_);
  words.insert(words.end(), arguments.begin(), arguments.end());
  // These pointers lead into the strings of `words`, which must stay unchanged until the spawn.
  // The list ends with a null pointer, as exec requires.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  SpawnSettings settings;
  posix_spawn_file_actions_adddup2(&settings.actions, input.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&settings.actions, out_write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&settings.actions, err_write.get(), STDERR_FILENO);
  pid_t pid = 0;
  const int spawn_error = ::posix_spawnp(&pid, program_.c_str(), &settings.actions,
                                         &settings.attributes, argv.data(), environ);
  // The write ends must be closed here: while the parent held one, its pipe would never report its
  // end and the loop below would not finish.
  input.reset();
  out_write.reset();
  err_write.reset();
  if (spawn_error == ENOENT) return outcome_of(Status::not_installed, strerror(spawn_error));
  if (spawn_error != 0) return outcome_of(Status::failed, strerror(spawn_error));

  // Both pipes are read until they end, so that the child never blocks on
  // a full one. Once `output` has had enough, its pipe is closed: gpsbabel
  // then ends on a broken pipe, and its error output is still read.
  std::string error_output;
  auto buffer = std::make_unique<char[]>(std::size_t{64} << 10);
  while (out_read.get() >= 0 || err_read.get() >= 0) {
    // A closed pipe has descriptor -1, which poll passes over with revents 0, so the other one can
    // be read on alone.
    pollfd fds[2] = {{out_read.get(), POLLIN, 0}, {err_read.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      // A hangup sets revents as well, so the read also happens when no data is left; it then
      // returns 0 and the pipe is closed.
      const ssize_t count = ::read(fds[i].fd, buffer.get(), std::size_t{64} << 10);
      if (count < 0 && errno == EINTR) continue;
      Descriptor& pipe = i == 0 ? out_read : err_read;
      if (count <= 0) {
        pipe.reset();
        continue;
      }
      const std::string_view bytes(buffer.get(), static_cast<std::size_t>(count));
      if (i == 0) {
        if (!output(bytes)) pipe.reset();
      } else {
        error_output.append(bytes);
        // Cutting only beyond 8192 bytes, back to the last 4096, saves moving the text on every
        // small read. The cut after the loop brings it down to 4096 in the end.
        if (error_output.size() > 2 * kept_error_size) {
          error_output.erase(0, error_output.size() - kept_error_size);
        }
      }
    }
  }
  if (error_output.size() > kept_error_size) {
    error_output.erase(0, error_output.size() - kept_error_size);
  }
  GpsbabelOutcome outcome = outcome_of(Status::finished, std::move(error_output));
  // This also reaps the child. A nonzero exit still counts as finished; the caller has to look at
  // exit_status.
  outcome.exit_status = wait_for(pid);
  return outcome;
}

}  // namespace velotrak
