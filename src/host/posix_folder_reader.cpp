/*
 * Lists a folder's direct entries, without descending, telling files, folders and links to folders
 * apart; a listing that fails returns false with the errno text.
 */
#include "host/posix_folder_reader.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>

namespace velotrak {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

bool PosixFolderReader::is_folder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool PosixFolderReader::list(const std::string& folder, std::vector<FolderEntry>& entries,
                             std::string& error) {
  entries.clear();
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) {
    error = strerror(errno);
    return false;
  }
  // Belongs to the stream, which closes it; the stats below resolve entry names against it, not
  // the working directory.
  const int dir_fd = dirfd(dir.get());
  for (;;) {
    // readdir returns null at the end and on failure alike; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) {
        error = strerror(errno);
        return false;
      }
      return true;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry found{name, FolderEntry::Kind::file};
    struct stat status {};
    // Whatever is not found to be a folder stays a file: a failed stat, a dangling link, a FIFO.
    if (::fstatat(dir_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(status.st_mode)) {
        found.kind = FolderEntry::Kind::folder;
      } else if (S_ISLNK(status.st_mode) && ::fstatat(dir_fd, entry->d_name, &status, 0) == 0 &&
                 S_ISDIR(status.st_mode)) {
        found.kind = FolderEntry::Kind::link_to_folder;
      }
    }
    entries.push_back(std::move(found));
  }
}

}  // namespace velotrak
