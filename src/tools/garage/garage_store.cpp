/*
 * Reads the garage whole and appends lines to it, both under the file's lock. A FatalError from
 * the host is caught in each public function and becomes a status, a failure line or false, so
 * callers need no handler for it. Appending goes through open_locked, which settles which file the
 * lock is on.
 */
#include "tools/garage/garage_store.h"

#include <memory>

#include "base/fatal_error.h"
#include "tools/ride_reading.h"

namespace velotrak {

namespace {

// Gives a held lock back on the way out, also after a failure.
struct Unlock {
  OpenFile& file;
  ~Unlock() { file.unlock(); }
};

// The file under `path` opened for appending and locked, the one the name
// refers to once the lock is held.
std::unique_ptr<OpenFile> open_locked(FileHost& files, const std::string& path) {
  std::unique_ptr<OpenFile> file = files.open(path, OpenMode::append);
  file->lock();
  // A rename can put another file under the name between open and lock; a line added to the old
  // one would be lost, so the name is opened again until both agree.
  while (!file->still_named()) {
    file->unlock();
    file->close(false);
    file = files.open(path, OpenMode::append);
    file->lock();
  }
  return file;
}

}  // namespace

GarageText read_garage_text(FileHost& files, const std::string& path) {
  GarageText text;
  try {
    const std::unique_ptr<OpenFile> file = files.open(path, OpenMode::read);
    file->lock();
    // Declared after file, so it is destroyed first and unlocks while the file is still open.
    const Unlock unlock{*file};
    char buffer[16384];
    while (const std::size_t n = file->read(buffer, sizeof buffer)) text.bytes.append(buffer, n);
    text.status = GarageText::Status::read;
  } catch (const FatalError& error) {
    if (error.code() == ErrorCode::FileNotFound) return {};
    return {GarageText::Status::failed, "", failure_line(path, error, std::nullopt)};
  }
  return text;
}

std::optional<std::string> append_garage_line(FileHost& files, const std::string& path,
                                              std::string_view line) {
  try {
    std::unique_ptr<OpenFile> file = open_locked(files, path);
    {
      const Unlock unlock{*file};
      const std::uint64_t size = file->size();
      // An empty file needs no line end put in front; an unended last line makes bytes begin with
      // one.
      char last = '\n';
      if (size > 0 && file->read_at(size - 1, &last, 1) != 1) last = '\n';
      std::string bytes = last == '\n' ? std::string() : std::string("\n");
      bytes += line;
      file->write_whole(size, bytes);
    }
    file->close(true);
  } catch (const FatalError& error) {
    return failure_line(path, error, std::nullopt);
  }
  return std::nullopt;
}

bool data_file_exists(FileHost& files, const std::string& path) {
  try {
    files.open(path, OpenMode::read)->close(false);
    return true;
  } catch (const FatalError&) {
    return false;
  }
}

}  // namespace velotrak
