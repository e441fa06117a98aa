/*
 * Reads a regular file piece by piece into one buffer that is allocated once and reused. open()
 * keeps the descriptor only after its checks have passed, so after a failed open() next() acts as
 * with no file: it returns true with an empty chunk, just as at the end of the file.
 */
#include "host/file_chunk_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace velotrak {

FileChunkReader::FileChunkReader() : buffer_(std::make_unique<char[]>(chunk_size)) {}

bool FileChunkReader::open(const std::string& path, std::string& error) {
  close();
  // O_NONBLOCK: the open of a FIFO would otherwise wait for a writer.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    error = strerror(errno);
    return false;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    error = strerror(errno);
    return false;
  }
  // Opening a directory read-only succeeds, so it has to be caught here.
  if (S_ISDIR(status.st_mode)) {
    error = strerror(EISDIR);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "not a regular file";
    return false;
  }
  // A regular file's reads block as they always do.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  fd_ = std::move(fd);
  return true;
}

bool FileChunkReader::next(std::string_view& chunk, std::string& error) {
  chunk = {};
  if (!fd_) return true;
  for (;;) {
    const ssize_t count = ::read(fd_.get(), buffer_.get(), chunk_size);
    if (count >= 0) {
      // The view points into buffer_: the following next() overwrites its bytes.
      chunk = std::string_view(buffer_.get(), static_cast<std::size_t>(count));
      return true;
    }
    if (errno == EINTR) continue;
    error = strerror(errno);
    return false;
  }
}

void FileChunkReader::close() { fd_.reset(); }

}  // namespace velotrak
