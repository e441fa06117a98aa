#include "host/file_chunk_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace velotrak {

FileChunkReader::FileChunkReader() : buffer_(std::make_unique<char[]>(chunk_size)) {}

FileChunkReader::~FileChunkReader() { close(); }

bool FileChunkReader::open(const std::string& path, std::string& error) {
  close();
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    error = strerror(errno);
    return false;
  }
  // A directory opens but cannot be read as a recording.
  struct stat status {};
  if (::fstat(fd.get(), &status) == 0 && S_ISDIR(status.st_mode)) {
    error = strerror(EISDIR);
    return false;
  }
  fd_ = std::move(fd);
  return true;
}

bool FileChunkReader::next(std::string_view& chunk, std::string& error) {
  chunk = {};
  if (!fd_) return true;
  for (;;) {
    const ssize_t count = ::read(fd_.get(), buffer_.get(), chunk_size);
    if (count >= 0) {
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
