#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "data/end_mark.h"
#include "data/file_host.h"

namespace velotrak {

// The append of the ride file channel (RideFile): each record line written
// whole at the end of the data, under the file's lock, into the file that
// the name refers to when the lock is taken. Works on the channel's open
// file, which it may replace by the file that took the name.
class RideAppend {
 public:
  RideAppend(FileHost& host, std::unique_ptr<OpenFile>& file, const std::string& name)
      : host_(host), file_(file), name_(name) {}

  // A file newly opened: nothing written to it, no lock held.
  void reset();
  // A record was written to the open file since it was opened.
  bool written() const { return written_; }

  // Ends the program as an append would when the file cannot take a record
  // where its data ends (find_append_point).
  void expect_appendable(char* scratch, std::size_t scratch_size);
  // Writes one record line whole or not at all, at the end of the data:
  // under the lock taken for it alone, or held, when the end of the data is
  // found once and then followed.
  void write_line(const std::string& record_line, char* scratch, std::size_t scratch_size);

  // The lock held from here to release_lock (an import's reading and all
  // its appends), making sure that the name still refers to the open file.
  void hold_lock();
  void release_lock();
  bool lock_held() const { return lock_held_; }

 private:
  void lock_named_file();
  void open_named_again();

  FileHost& host_;
  std::unique_ptr<OpenFile>& file_;
  const std::string& name_;
  bool lock_held_ = false;  // hold_lock: the lock stays between records
  // Under a held lock, once found: where the next record goes.
  std::optional<AppendPoint> append_at_;
  bool written_ = false;
};

}  // namespace velotrak
