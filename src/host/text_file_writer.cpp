#include "host/text_file_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/host_reason.h"
#include "host/unique_fd.h"
#include "host/write_fully.h"

namespace velotrak {

namespace {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes `folder` and the folders above it that are missing; the errno of
// the first that cannot be made, else 0.
int make_folders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  const std::string parent = folder_of(folder);
  if (parent != folder) {
    if (const int err = make_folders(parent)) return err;
  }
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  return 0;
}

// The file that `path` names, symbolic links followed; the path itself
// when it names nothing yet.
std::string target_of(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// The new file's mode: the old file's, else what the umask leaves of 0666.
mode_t mode_for(const std::string& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes the bytes into the new file `fd`, synced; the errno of a failure.
int write_synced(int fd, std::string_view bytes, mode_t mode) {
  if (::fchmod(fd, mode) != 0) return errno;
  const WriteResult result = write_fully(fd, bytes);
  if (result.error != 0) return result.error;
  if (::fsync(fd) != 0) return errno;
  return 0;
}

}  // namespace

std::optional<std::string> replace_text_file(const std::string& path, std::string_view bytes) {
  const std::string target = target_of(path);
  const std::string folder = folder_of(target);
  if (const int err = make_folders(folder)) return host_reason(folder, err);
  std::string temporary = target + ".XXXXXX";
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) return host_reason(path, errno);
  int err = write_synced(fd.get(), bytes, mode_for(target));
  if (err == 0) err = fd.close();
  if (err == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temporary.c_str());
    return host_reason(path, err);
  }
  // The rename itself made lasting.
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir && ::fsync(dir.get()) != 0 && errno != EINVAL) return host_reason(folder, errno);
  return std::nullopt;
}

}  // namespace velotrak
