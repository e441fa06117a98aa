/*
 * Answers a directory listing's questions from the file system: where it is, what a directory
 * holds and how much room is left. Failures end in a fatal error with the host's reason; those for
 * a named directory go through fail(), which picks the message from errno.
 */
#include "host/posix_directory_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <vector>

#include "base/fatal_error.h"
#include "host/host_reason.h"

namespace velotrak {

namespace {

ErrorCode search_error(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
      return ErrorCode::FileNotFound;
    case EACCES:
    case EPERM:
      return ErrorCode::PathFileAccessError;
    case EMFILE:
    case ENFILE:
      return ErrorCode::TooManyFiles;
    case ENOMEM:
      return ErrorCode::OutOfMemory;
    case ENAMETOOLONG:
      return ErrorCode::BadFileName;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
      return ErrorCode::DiskNotReady;
#endif
    default:
      return ErrorCode::DeviceIOError;
  }
}

[[noreturn]] void fail(const std::string& directory, int err) {
  fatal_error(search_error(err), host_reason("directory " + directory, err));
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::string PosixDirectoryHost::current_directory() {
  std::vector<char> buffer(256);
  // ERANGE means the path did not fit, so the buffer doubles (256, 512, 1024 and so on) until it
  // does.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      const int err = errno;
      fatal_error(ErrorCode::DeviceUnavailable, host_reason("current directory", err));
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

void PosixDirectoryHost::read_directory(const std::string& directory,
                                        const std::function<void(const DirectoryEntry&)>& each) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(directory.c_str()));
  if (!dir) fail(directory, errno);
  // Belongs to `dir` and is closed with it. Entries are examined relative to it, so no path has to
  // be joined.
  const int dir_fd = dirfd(dir.get());
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared on each turn because the calls in between may set it.
    errno = 0;
    const dirent* found = readdir(dir.get());
    if (found == nullptr) {
      if (errno != 0) fail(directory, errno);
      return;
    }
    DirectoryEntry entry;
    entry.name = found->d_name;
    // Attributes follow symbolic links; an entry that cannot be examined
    // (a dangling link) is listed as a plain file.
    struct stat status;
    if (fstatat(dir_fd, found->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode)) {
      entry.is_directory = true;
      entry.writable = faccessat(dir_fd, found->d_name, W_OK, 0) == 0;
    }
    each(entry);
  }
}

std::uint64_t PosixDirectoryHost::free_bytes(const std::string& directory) {
  struct statvfs figures;
  if (statvfs(directory.c_str(), &figures) != 0) fail(directory, errno);
  const std::uint64_t units = figures.f_bavail;
  const std::uint64_t unit_size = figures.f_frsize;
  // Dividing first finds an overflow before it happens; the result is then capped at the largest
  // value. Otherwise 1000 units of 4096 bytes give 4096000.
  if (unit_size != 0 && units > std::numeric_limits<std::uint64_t>::max() / unit_size) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return units * unit_size;
}

}  // namespace velotrak
