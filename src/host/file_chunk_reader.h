#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "host/unique_fd.h"
#include "tools/recordings/chunk_reader.h"

namespace velotrak {

// Reads files of the file system in chunks of chunk_size bytes through one
// reused buffer. The open does not wait: it is made without blocking, and
// anything but a regular file is refused ("not a regular file"), so that a
// FIFO nobody writes or a device cannot hold up an import.
class FileChunkReader : public ChunkReader {
 public:
  FileChunkReader();
  FileChunkReader(const FileChunkReader&) = delete;
  FileChunkReader& operator=(const FileChunkReader&) = delete;

  bool open(const std::string& path, std::string& error) override;
  bool next(std::string_view& chunk, std::string& error) override;
  void close() override;

  static constexpr std::size_t chunk_size = std::size_t{256} << 10;

 private:
  UniqueFd fd_;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace velotrak
