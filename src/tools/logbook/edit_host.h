#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velotrak {

// What `velotrak edit` needs of the host, beside the CommandHost of every
// subcommand. host/ has the real one; the tests give one in memory. Every
// failure is a FatalError with the host's words ("RideInfo.dat: Permission
// denied").

// A file read from its start.
class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // The next bytes, at most `size`; 0 at the end.
  virtual std::size_t read(char* into, std::size_t size) = 0;
};

// A file written from its start.
class ByteWriter {
 public:
  virtual ~ByteWriter() = default;
  virtual void write(std::string_view bytes) = 0;
  // Everything written is in the file (a failure to write it out, such as
  // a full disk, shows here at the latest).
  virtual void finish() = 0;
};

// The new content of the data file, in a temporary file in the same folder
// with the data file's mode. Destroyed before commit(): removed.
class Replacement : public ByteWriter {
 public:
  // Syncs the new content to the disk, keeps the data file's content as
  // NAME~ and puts the new file in its place under its name, so that at
  // every moment the name holds the old content or the new, whole. Where
  // the rename would change what the file is (its owner or group, or a
  // hard link that would keep the old content), the new content is
  // written into the file itself instead, after NAME~ is synced.
  virtual void commit() = 0;
  // NAME~ as the rider finds it: beside the file the name leads to through
  // symbolic links, in the letter case of that file on disk.
  virtual std::string backup_path() const = 0;
};

// The data file being edited, opened for reading by its name (matched as
// the program matches names; a regular file only).
class EditedFile : public ByteReader {
 public:
  // A failure as A's when the rider may not write the file ("RideInfo.dat:
  // Permission denied"), so that nothing is edited that cannot be saved.
  virtual void expect_writable() = 0;
  // Takes the file's lock, which appenders (A, import) take for each ride,
  // waiting while one holds it. After it the name still names the file
  // that is open: when another file was put in its place meanwhile, that
  // one is opened and locked instead. Held until the object goes.
  virtual void lock() = 0;
  // Reads again from the first byte.
  virtual void rewind() = 0;
  virtual std::unique_ptr<Replacement> replacement() = 0;
};

// The files of one edit, in a folder of their own that only the rider may
// read: the copy that the editor gets, the copy as it was made (to tell
// whether the editor changed it) and the data file's bytes as they were
// copied (to tell whether another program changed the file meanwhile).
enum class EditFile { copy, original_copy, original_data };

class EditFolder {
 public:
  // Removes the folder and its files, but for a copy that is kept.
  virtual ~EditFolder() = default;
  // The path of the copy, for the editor and for the rider.
  virtual std::string copy_path() const = 0;
  virtual std::unique_ptr<ByteWriter> create(EditFile file) = 0;
  virtual std::unique_ptr<ByteReader> open(EditFile file) = 0;
  // The copy stays when the folder goes (its other files do not).
  virtual void keep_copy() = 0;
  // Whether the editor left files of its own beside the copy (a swap file
  // with unsaved changes); keep_all keeps the folder whole, and its path.
  virtual bool holds_other_files() = 0;
  virtual void keep_all() = 0;
  virtual std::string path() const = 0;
};

// How the editor ended: nothing when it ended with status 0, else what
// happened ("exit status 1", "killed by signal 9", "cannot be started").
using EditorFailure = std::optional<std::string>;

class EditHost {
 public:
  virtual ~EditHost() = default;
  virtual std::unique_ptr<EditedFile> open_edited(std::string_view name) = 0;
  // A new folder for the files of one edit; the copy is named `copy_name`.
  virtual std::unique_ptr<EditFolder> make_folder(std::string_view copy_name) = 0;
  // Whether a program of that name is found on the PATH.
  virtual bool command_exists(std::string_view name) = 0;
  // Runs `command` (which may hold options, as in "emacs -nw") on the file
  // at `path` through the shell, as sh -c 'COMMAND "$1"' sh PATH does, on
  // the terminal, and waits until it ends.
  virtual EditorFailure run_editor(std::string_view command, std::string_view path) = 0;
  // A line typed on standard input, without its line end; nothing at the
  // end of the input.
  virtual std::optional<std::string> read_answer() = 0;
};

}  // namespace velotrak
