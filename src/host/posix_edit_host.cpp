#include "host/posix_edit_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "host/child_process.h"
#include "host/file_errors.h"
#include "host/file_lock.h"
#include "host/file_name_lookup.h"
#include "host/host_reason.h"
#include "host/unique_fd.h"
#include "host/write_fully.h"

namespace velotrak {

namespace {

// The names of the folder's own files beside the copy. Their last part
// holds two dots, which no data file's name may, so the copy (named as the
// data file) never meets them.
constexpr const char* kOriginalCopy = ".original.copy";
constexpr const char* kOriginalData = ".original.data";

[[noreturn]] void fail_io(int err, std::string_view what) {
  fatal_error(io_failure(err), host_reason(what, err));
}

std::string file_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Never empty, unlike directory_of: "a.dat" gives ".", since the result is opened as a folder and
// has "/" and a name put after it.
std::string folder_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that `path` names, symbolic links followed; the path itself
// when it names nothing (the open then reports that).
std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// The path that `path` leads to through symbolic links, as a rider would
// follow them: a relative link's target taken from the link's folder.
std::string followed_path(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof target) return path;
    const std::string link(target, static_cast<std::size_t>(n));
    const std::string folder = directory_of(path);
    path = link.front() == '/' || folder.empty() ? link
           : folder == "/"                       ? "/" + link
                                                 : folder + "/" + link;
  }
  return path;
}

// An anonymous file for the new content where it cannot stand beside the
// data file: in TMPDIR (else /tmp), removed as soon as it is made.
UniqueFd anonymous_file(std::string_view name) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string path = (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
  path += "/velotrak.new.XXXXXX";
  UniqueFd fd(::mkostemp(path.data(), O_CLOEXEC));
  if (!fd) fail_io(errno, name);
  ::unlink(path.c_str());
  return fd;
}

UniqueFd open_for_reading(const std::string& path, std::string_view name) {
  int raw;
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the check below
  // can refuse it. O_NOCTTY keeps a terminal from becoming the controlling one.
  while ((raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) < 0 &&
         errno == EINTR) {
  }
  if (raw < 0) {
    const int err = errno;
    fatal_error(open_failure(err, OpenMode::read, path), host_reason(name, err));
  }
  UniqueFd fd(raw);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) fail_io(errno, name);
  // As for every data file: a FIFO or a device holds no rides.
  if (!S_ISREG(st.st_mode)) {
    fatal_error(ErrorCode::PathFileAccessError, host_reason(name, "not a regular file"));
  }
  // Not blocking was wanted for the open alone; the flag is taken off again for the reads.
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) fail_io(errno, name);
  return fd;
}

// May give fewer bytes than asked for; 0 means the end of the file.
std::size_t read_some(int fd, char* into, std::size_t size, std::string_view what) {
  ssize_t n;
  while ((n = ::read(fd, into, size)) < 0 && errno == EINTR) {
  }
  if (n < 0) fail_io(errno, what);
  return static_cast<std::size_t>(n);
}

void write_all(int fd, std::string_view bytes, std::string_view what) {
  const WriteResult result = write_fully(fd, bytes);
  if (result.error != 0) fail_io(result.error, what);
}

// The host may report a failed write only at the close, so its result counts. An interrupted close
// is not taken as a failure.
void close_checked(UniqueFd& fd, std::string_view what) {
  const int err = fd.close();
  if (err != 0 && err != EINTR) fail_io(err, what);
}

// A rename lasts through a crash only once the folder itself is synced. EINVAL is let pass: it
// comes from file systems that cannot sync a folder.
void sync_folder(const std::string& folder, std::string_view what) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) fail_io(errno, what);
  if (::fsync(dir.get()) != 0 && errno != EINVAL) fail_io(errno, what);
}

class FdReader final : public ByteReader {
 public:
  FdReader(UniqueFd fd, std::string what) : fd_(std::move(fd)), what_(std::move(what)) {}
  std::size_t read(char* into, std::size_t size) override {
    return read_some(fd_.get(), into, size, what_);
  }

 private:
  UniqueFd fd_;
  std::string what_;
};

// A failed close is reported by finish(), so a writer should be finished before its file is relied
// on.
class FdWriter final : public ByteWriter {
 public:
  FdWriter(UniqueFd fd, std::string what) : fd_(std::move(fd)), what_(std::move(what)) {}
  void write(std::string_view bytes) override { write_all(fd_.get(), bytes, what_); }
  void finish() override { close_checked(fd_, what_); }

 private:
  UniqueFd fd_;
  std::string what_;
};

// The new content in a temporary file beside the data file, renamed over
// it; or, where the rename would change what the file is (another owner
// or group, hard links that would keep the old content, a folder the rider
// may not write), in an anonymous file, written into the data file itself
// once NAME~ holds the old content on the disk.
class NewContent final : public Replacement {
 public:
  NewContent(UniqueFd fd, std::string temporary, std::string target, int old_fd, std::string name)
      : fd_(std::move(fd)),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        old_fd_(old_fd),
        name_(std::move(name)) {}
  ~NewContent() override {
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  }

  // Writing in place: the content goes to `fd` (anonymous) first.
  void write_in_place(UniqueFd fd) {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    fd_ = std::move(fd);
  }
  void set_shown_backup(std::string path) { shown_backup_ = std::move(path); }
  std::string backup_path() const override { return shown_backup_; }

  // The temporary file's descriptor, once its mode is set (until then the
  // object only removes the file when it goes).
  void take(UniqueFd fd) { fd_ = std::move(fd); }

  void write(std::string_view bytes) override {
    write_all(fd_.get(), bytes, name_);
    size_ += bytes.size();
  }
  void finish() override {
    if (!fd_ || temporary_.empty()) return;
    if (::fsync(fd_.get()) != 0) fail_io(errno, name_);
    close_checked(fd_, name_);
  }

  void commit() override {
    if (temporary_.empty()) {
      commit_in_place();
      return;
    }
    finish();
    keep_old_content();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail_io(errno, name_);
    committed_ = true;
    sync_folder(folder_part(target_), name_);
  }

 private:
  // NAME~ becomes the data file as it is: a second name of the same file,
  // or, where the file system has no hard links, a copy made beside it.
  void keep_old_content() {
    // For "rides.dat" the backup is "rides.dat~". link() cannot replace an existing name, so the
    // link is made under the temporary name plus "~" and then renamed over an earlier backup,
    // which stays in place until that moment.
    const std::string backup = target_ + "~";
    const std::string linked = temporary_ + "~";
    ::unlink(linked.c_str());
    if (::link(target_.c_str(), linked.c_str()) == 0) {
      if (::rename(linked.c_str(), backup.c_str()) != 0) {
        const int err = errno;
        ::unlink(linked.c_str());
        fail_io(err, backup);
      }
      return;
    }
    // With these errors the file system has no hard links, or the file has no room for one more,
    // and a copy will do instead. Any other error is a real failure.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS) {
      fail_io(errno, backup);
    }
    copy_old_content(backup);
  }

  // NAME~ first, a copy synced to the disk; then the new content over the
  // old in the file itself, which keeps its owner, group, mode and links.
  void commit_in_place() {
    copy_old_content(target_ + "~");
    UniqueFd out(::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!out) fail_io(errno, name_);
    std::vector<char> block(std::size_t{64} << 10);
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_.get(), block.data(), block.size(), at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail_io(errno, name_);
      if (n == 0) break;
      const WriteResult result =
          write_fully(out.get(), std::string_view(block.data(), static_cast<std::size_t>(n)),
                      static_cast<std::uint64_t>(at));
      if (result.error != 0) fail_io(result.error, name_);
      at += n;
    }
    if (::ftruncate(out.get(), static_cast<off_t>(size_)) != 0) fail_io(errno, name_);
    if (::fsync(out.get()) != 0) fail_io(errno, name_);
    close_checked(out, name_);
    committed_ = true;
  }

  void copy_old_content(const std::string& backup) {
    std::string copy_name = temporary_ + "~XXXXXX";
    UniqueFd copy(::mkostemp(copy_name.data(), O_CLOEXEC));
    if (!copy) fail_io(errno, backup);
    // Takes the unfinished copy away if this scope is left before the rename has given it its
    // final name.
    struct Remove {
      const std::string& path;
      bool done = false;
      ~Remove() {
        if (!done) ::unlink(path.c_str());
      }
    } remove{copy_name};
    struct stat st;
    // The mask keeps the permission, set-ID and sticky bits and drops the file type. A failure
    // here is not fatal: the backup then keeps the 0600 of mkostemp.
    if (::fstat(old_fd_, &st) == 0) ::fchmod(copy.get(), st.st_mode & 07777);
    std::vector<char> block(std::size_t{64} << 10);
    for (off_t at = 0;;) {
      // pread takes its own position and leaves the descriptor's offset alone, which the edited
      // file's read() depends on.
      const ssize_t n = ::pread(old_fd_, block.data(), block.size(), at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail_io(errno, name_);
      if (n == 0) break;
      write_all(copy.get(), std::string_view(block.data(), static_cast<std::size_t>(n)), backup);
      at += n;
    }
    if (::fsync(copy.get()) != 0) fail_io(errno, backup);
    close_checked(copy, backup);
    if (::rename(copy_name.c_str(), backup.c_str()) != 0) fail_io(errno, backup);
    remove.done = true;
  }

  UniqueFd fd_;
  std::string temporary_;  // empty when writing in place
  std::string target_;
  int old_fd_;
  std::string name_;
  std::string shown_backup_;
  std::uint64_t size_ = 0;
  bool committed_ = false;
};

class PosixEditedFile final : public EditedFile {
 public:
  // The open uses both path_ and name_, so fd_ must stay declared after them: members are
  // initialized in the order of their declaration.
  PosixEditedFile(std::string name, std::string path)
      : name_(std::move(name)), path_(std::move(path)), fd_(open_for_reading(path_, name_)) {}

  std::size_t read(char* into, std::size_t size) override {
    return read_some(fd_.get(), into, size, name_);
  }

  void rewind() override {
    if (::lseek(fd_.get(), 0, SEEK_SET) < 0) fail_io(errno, name_);
  }

  void lock() override {
    for (;;) {
      take_lock();
      // flock locks the file, not its name. If another program renamed a new file into place
      // during the wait, this lock is on the old content, so the new file is opened and locked in
      // turn. Reading then starts at the beginning of that file.
      if (still_named()) return;
      // Another file took the name while this one waited: that one is the
      // data file now.
      fd_ = open_for_reading(path_, name_);
    }
  }

  // The file, and the folder where NAME~ goes.
  void expect_writable() override {
    if (::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) {
      const int err = errno;
      fatal_error(ErrorCode::PathFileAccessError, host_reason(name_, err));
    }
    const std::string folder = folder_part(real_path(path_));
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0) {
      const int err = errno;
      fatal_error(ErrorCode::PathFileAccessError, host_reason(followed_path(path_) + "~", err));
    }
  }

  std::unique_ptr<Replacement> replacement() override {
    const std::string target = real_path(path_);
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0) fail_io(errno, name_);
    std::string temporary = folder_part(target) + "/." + file_part(target) + ".XXXXXX";
    // A file of another owner, or with other names, stays that file.
    const bool same_file_by_rename = st.st_nlink == 1 && st.st_uid == ::geteuid();
    UniqueFd fd(same_file_by_rename ? ::mkostemp(temporary.data(), O_CLOEXEC) : -1);
    if (!fd && same_file_by_rename && errno != EACCES && errno != EPERM) fail_io(errno, name_);
    auto content =
        std::make_unique<NewContent>(UniqueFd(), fd ? temporary : "", target, fd_.get(), name_);
    content->set_shown_backup(followed_path(path_) + "~");
    if (fd) {
      // The group where the rider may give it, and the same mode: mkostemp
      // made it 0600. A group that cannot be kept is written in place.
      [[maybe_unused]] const int owned = ::fchown(fd.get(), st.st_uid, st.st_gid);
      struct stat made;
      if (::fstat(fd.get(), &made) != 0) fail_io(errno, name_);
      if (made.st_gid == st.st_gid) {
        if (::fchmod(fd.get(), st.st_mode & 07777) != 0) fail_io(errno, name_);
        content->take(std::move(fd));
        return content;
      }
    }
    content->write_in_place(anonymous_file(name_));
    return content;
  }

 private:
  void take_lock() { lock_data_file(fd_.get(), name_); }

  // Device and inode number together identify a file. stat follows links as the open did, so both
  // sides speak of the file at the end of the link. A name that has gone is an error, not a reason
  // to try again.
  bool still_named() const {
    struct stat open_file, named;
    if (::fstat(fd_.get(), &open_file) != 0) fail_io(errno, name_);
    if (::stat(path_.c_str(), &named) != 0) {
      const int err = errno;
      fatal_error(open_failure(err, OpenMode::read, path_), host_reason(name_, err));
    }
    return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
  }

  std::string name_;
  std::string path_;
  UniqueFd fd_;
};

class PosixEditFolder final : public EditFolder {
 public:
  PosixEditFolder(std::string folder, std::string copy_name)
      : folder_(std::move(folder)), copy_name_(std::move(copy_name)) {}

  ~PosixEditFolder() override {
    if (keep_all_) return;
    ::unlink(path_of(EditFile::original_copy).c_str());
    ::unlink(path_of(EditFile::original_data).c_str());
    if (keep_) return;
    // Whatever the editor left beside the copy (a backup, a swap file) goes
    // with the folder.
    if (DIR* dir = ::opendir(folder_.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") ::unlink((folder_ + "/" + entry->d_name).c_str());
      }
      ::closedir(dir);
    }
    ::rmdir(folder_.c_str());
  }

  std::string copy_path() const override { return path_of(EditFile::copy); }

  std::unique_ptr<ByteWriter> create(EditFile file) override {
    const std::string path = path_of(file);
    // Creating the same file again empties it first. Mode 0600 keeps the rides readable by their
    // owner alone.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd) fail_io(errno, path);
    return std::make_unique<FdWriter>(std::move(fd), path);
  }

  std::unique_ptr<ByteReader> open(EditFile file) override {
    const std::string path = path_of(file);
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd) fail_io(errno, path);
    return std::make_unique<FdReader>(std::move(fd), path);
  }

  void keep_copy() override { keep_ = true; }

  bool holds_other_files() override {
    bool others = false;
    if (DIR* dir = ::opendir(folder_.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        others |= name != "." && name != ".." && name != copy_name_ && name != kOriginalCopy &&
                  name != kOriginalData;
      }
      ::closedir(dir);
    }
    return others;
  }
  void keep_all() override { keep_all_ = true; }
  std::string path() const override { return folder_; }

 private:
  std::string path_of(EditFile file) const {
    switch (file) {
      case EditFile::copy:
        return folder_ + "/" + copy_name_;
      case EditFile::original_copy:
        return folder_ + "/" + kOriginalCopy;
      case EditFile::original_data:
        // Leaves the switch for the return below it, so that the function has a result on every
        // path.
        break;
    }
    return folder_ + "/" + kOriginalData;
  }

  std::string folder_;
  std::string copy_name_;
  bool keep_ = false;
  bool keep_all_ = false;
};

}  // namespace

std::unique_ptr<EditedFile> PosixEditHost::open_edited(std::string_view name) {
  return std::make_unique<PosixEditedFile>(std::string(name), resolve_file_name(name));
}

std::unique_ptr<EditFolder> PosixEditHost::make_folder(std::string_view copy_name) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string folder = (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
  folder += "/velotrak.XXXXXX";
  // mkdtemp writes the name it chose over the X's in `folder` and makes the folder with access for
  // its owner only.
  if (::mkdtemp(folder.data()) == nullptr) fail_io(errno, folder);
  return std::make_unique<PosixEditFolder>(folder, std::string(copy_name));
}

bool PosixEditHost::command_exists(std::string_view name) {
  const char* path = std::getenv("PATH");
  // Used when PATH is not set at all; a PATH that is set but empty is one empty entry, the current
  // directory.
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    // An empty entry means the current directory, so "/usr/bin::/bin" looks there second.
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + std::string(name);
    struct stat st;
    // Directories often have execute permission too, hence the test for a regular file. stat
    // follows links, so a linked program counts.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

// In the shell's arguments "sh" becomes $0 and the path $1. With the command "vi -n" the shell
// runs exec vi -n "$1": it splits the command into words but leaves a path with spaces whole. The
// result is nullopt when the editor succeeded, else the reason in words.
EditorFailure PosixEditHost::run_editor(std::string_view command, std::string_view path) {
  // The file is an argument of its own, never part of the command line. The
  // shell execs the editor, so that the editor is the child that an end
  // request ends, not a grandchild left behind.
  const ChildRun run = run_on_terminal(
      {"/bin/sh", "-c", "exec " + std::string(command) + " \"$1\"", "sh", std::string(path)});
  if (run.start_error != 0) return "cannot be started: " + host_reason("/bin/sh", run.start_error);
  if (run.status.succeeded()) return std::nullopt;
  return run.status.text();
}

std::optional<std::string> PosixEditHost::read_answer() {
  std::string line;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) {
      end_if_requested();
      continue;
    }
    if (n <= 0) {
      if (line.empty()) return std::nullopt;
      return line;
    }
    if (c == '\n') return line;
    if (line.size() < 4096) line += c;
  }
}

}  // namespace velotrak
