#include "data/ride_append.h"

#include <utility>

#include "data/ride_format.h"

namespace velotrak {

void RideAppend::reset() {
  written_ = false;
  lock_held_ = false;
  append_at_.reset();
}

void RideAppend::expect_appendable(char* scratch, std::size_t scratch_size) {
  find_append_point(*file_, name_, scratch, scratch_size);
}

// Takes the lock of the file that the name refers to now: when, with the
// lock taken, the name refers to another file (put there by rename while
// this one was open or its lock waited for), that one is opened and locked
// instead, so that no record goes into a file that has been replaced.
void RideAppend::lock_named_file() {
  file_->lock();
  while (!file_->still_named()) {
    open_named_again();
    file_->lock();
  }
}

// The file that the name refers to now in place of the one open here,
// which is closed (synced when it was written to; its lock goes with it).
void RideAppend::open_named_again() {
  std::unique_ptr<OpenFile> replaced = std::move(file_);
  file_ = host_.open(name_, OpenMode::append);
  append_at_.reset();
  replaced->close(std::exchange(written_, false));
}

void RideAppend::hold_lock() {
  if (lock_held_) return;
  lock_named_file();
  lock_held_ = true;
  append_at_.reset();
}

void RideAppend::release_lock() {
  if (!lock_held_) return;
  lock_held_ = false;
  append_at_.reset();
  file_->unlock();
}

void RideAppend::write_line(const std::string& record_line, char* scratch,
                            std::size_t scratch_size) {
  if (!lock_held_) {
    lock_named_file();
  } else if (!file_->still_named()) {
    // Replaced by a program that did not wait for the lock.
    open_named_again();
    lock_named_file();
  }
  struct Unlock {
    RideAppend& append;
    ~Unlock() {
      if (!append.lock_held_) append.file_->unlock();
    }
  } unlock{*this};
  AppendPoint where;
  if (lock_held_ && append_at_) {
    where = *append_at_;
  } else {
    where = find_append_point(*file_, name_, scratch, scratch_size);
    // Anything from the end of the data on would hide or follow the new line.
    if (file_->size() > where.offset) file_->cut(where.offset);
  }
  written_ = true;
  // A last line without its line end gets one, in the same write as the
  // record, so that the ride is not glued onto it.
  std::uint64_t written = record_line.size();
  if (where.needs_line_end) {
    file_->write_whole(where.offset, std::string(kRecordEnd) + record_line);
    written += kRecordEnd.size();
  } else {
    file_->write_whole(where.offset, record_line);
  }
  if (lock_held_) append_at_ = AppendPoint{where.offset + written, false};
}

}  // namespace velotrak
