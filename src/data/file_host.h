#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace velotrak {

enum class OpenMode { read, append };

// An open data file, as the ride file channel uses it. Every failure ends the
// program through fatal_error with the nearest message of the channel.
// host/posix_file_host.h has the real one.
class OpenFile {
 public:
  virtual ~OpenFile() = default;  // closes without a report

  // The next bytes from the read position, at most `size`; 0 at the
  // physical end.
  virtual std::size_t read(char* into, std::size_t size) = 0;

  // For appending, under lock(): the size, the bytes at an offset (0 at the
  // physical end), cutting the file, and writing a line whole: when not all
  // of it can be written, the file is cut back to `offset` before the
  // failure is reported, so no half line is ever left behind.
  virtual std::uint64_t size() = 0;
  virtual std::size_t read_at(std::uint64_t offset, char* into, std::size_t size) = 0;
  virtual void cut(std::uint64_t size) = 0;
  virtual void write_whole(std::uint64_t offset, std::string_view bytes) = 0;

  // The lock that instances appending to one file take in turn while each
  // places one record (or, for an import, all of its records). Waiting for
  // it, the program still acts on a break or an end request.
  virtual void lock() = 0;
  virtual void unlock() = 0;

  // Whether the name it was opened by still refers to this file: false once
  // another program has put a new file under the name (velotrak edit saves
  // by rename) or removed it, so that an append must open the name again.
  virtual bool still_named() = 0;

  // Closes the file; with `sync`, what was written is made durable first.
  virtual void close(bool sync) = 0;
};

// The file system as the channel sees it.
class FileHost {
 public:
  virtual ~FileHost() = default;
  // Opens a data file by a name already checked against the name rules:
  // read opens an existing file; append opens it for reading and writing and
  // creates it empty when it is missing. Names are matched without regard
  // to letter case. Only a regular file is opened.
  virtual std::unique_ptr<OpenFile> open(std::string_view name, OpenMode mode) = 0;
};

}  // namespace velotrak
