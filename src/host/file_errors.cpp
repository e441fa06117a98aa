#include "host/file_errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "host/file_name_lookup.h"

namespace velotrak {

// The message for a failed open. For reading, a missing file is "File not
// found" unless a directory of its path is missing.
ErrorCode open_failure(int err, OpenMode mode, const std::string& path) {
  switch (err) {
    case ENOENT:
      if (mode == OpenMode::read) {
        const std::string dir = directory_of(path);
        struct stat st;
        if (dir.empty() || (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
          return ErrorCode::FileNotFound;
        }
      }
      return ErrorCode::PathNotFound;
    case ENOTDIR:
      return ErrorCode::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO:  // a socket, or a FIFO or device that cannot be opened so
      return ErrorCode::PathFileAccessError;
    case EROFS:
      return ErrorCode::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
      // Only a creation can fail this way: no room for a new entry.
      return mode == OpenMode::append ? ErrorCode::TooManyFiles : ErrorCode::FileNotFound;
    case EMFILE:
    case ENFILE:
      return ErrorCode::TooManyFiles;
    case EIO:
      return ErrorCode::DeviceIOError;
    case ENAMETOOLONG:
      return ErrorCode::BadFileName;
    default:
      return mode == OpenMode::append ? ErrorCode::PathFileAccessError : ErrorCode::FileNotFound;
  }
}

// The message for a failed read, write, cut or sync of an open file.
ErrorCode io_failure(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the process's file size limit: as good as a full disk
      return ErrorCode::DiskFull;
    case EIO:
      return ErrorCode::DeviceIOError;
    case EROFS:
      return ErrorCode::PermissionDenied;
    default:
      return ErrorCode::PathFileAccessError;
  }
}

}  // namespace velotrak
