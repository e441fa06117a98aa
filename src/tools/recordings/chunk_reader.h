#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velotrak {

// Chunks pulled from a producer: true with the next chunk (empty at the
// end), false with the reason in `error`.
using ChunkSource = std::function<bool(std::string_view& chunk, std::string& error)>;

// Reads one file at a time in chunks, so that a recording of any size is
// read in bounded memory. The host's implementation reads the file system;
// tests hand out chunks from memory.
class ChunkReader {
 public:
  virtual ~ChunkReader() = default;
  // Opens `path` for reading, closing a file still open. Only a regular
  // file is opened, and at once: a FIFO, a device or a folder is refused
  // without waiting for it. False, with the reason in `error` (for example
  // "No such file or directory", "not a regular file"), when it cannot be
  // opened.
  virtual bool open(const std::string& path, std::string& error) = 0;
  // The next chunk of the open file into `chunk`, empty at the end; the
  // chunk stays valid until the next call. False, with the reason in
  // `error`, on a read error.
  virtual bool next(std::string_view& chunk, std::string& error) = 0;
  // Closes the open file; closing again, or with none open, does nothing.
  virtual void close() = 0;
};

}  // namespace velotrak
