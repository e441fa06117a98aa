#include "tools/logbook/edit_command.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "base/fatal_error.h"
#include "data/file_names.h"
#include "data/plain_ride_reader.h"
#include "data/ride_format.h"
#include "data/ride_lines.h"
#include "tools/garage/garage_check.h"
#include "tools/garage/garage_file.h"
#include "tools/logbook/edit_copy.h"
#include "tools/logbook/log_check.h"
#include "tools/reports/output_text.h"
#include "tools/ride_reading.h"

namespace velotrak {

namespace {

constexpr OptionEntry kOptions[] = {
    {"--garage", 0, "", {}, "edit the garage (default: the setting, else Garage.txt)"},
    kHelpOption,
};

// Files are read, and output handed on, in pieces of this size, so that
// memory stays the same for a file of any size.
constexpr std::size_t kBlock = std::size_t{64} << 10;

constexpr std::string_view kQuestion = "What now? (e)dit again, (d)iscard changes ";

// Reads until `size` bytes are there or the file ends.
std::size_t read_full(ByteReader& reader, char* into, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    const std::size_t n = reader.read(into + total, size - total);
    if (n == 0) break;
    total += n;
  }
  return total;
}

bool same_bytes(ByteReader& a, ByteReader& b) {
  std::vector<char> block_a(kBlock), block_b(kBlock);
  for (;;) {
    const std::size_t n = read_full(a, block_a.data(), kBlock);
    if (read_full(b, block_b.data(), kBlock) != n) return false;
    if (std::memcmp(block_a.data(), block_b.data(), n) != 0) return false;
    if (n == 0) return true;
  }
}

// Text collected for a writer and handed on in pieces.
class PieceWriter {
 public:
  explicit PieceWriter(ByteWriter& to) : to_(to) {}
  std::string& text() { return text_; }
  void flush_if_full() {
    if (text_.size() >= kBlock) flush();
  }
  void flush() {
    to_.write(text_);
    text_.clear();
  }

 private:
  ByteWriter& to_;
  std::string text_;
};

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A line of the copy as a line of the data file: its bytes and the ride it
// holds, or what is wrong with it (in `error`, which `checked.damage` then
// names).
void read_copy_line(std::string_view line, bool too_long, FileLine& checked, std::string& bytes,
                    std::string& error) {
  checked.damage = {};
  if (too_long) {
    checked.damage = error_message(ErrorCode::OutOfStringSpace);
  } else if (!data_line_of_copy(line, bytes, error)) {
    checked.damage = error;
  } else {
    checked.damage = parse_ride_line(bytes, checked.ride);
  }
  checked.bytes = bytes;
}

// Streams the lines of a file through `each`.
void for_each_line(ByteReader& reader, const LineSplitter::Each& each) {
  LineSplitter splitter(kMaxTextSize, each);
  std::vector<char> block(kBlock);
  while (const std::size_t n = reader.read(block.data(), block.size())) {
    splitter.add(std::string_view(block.data(), n));
  }
  splitter.finish();
}

// What the copy was made of: how much of the data file's bytes the edit
// stands on (up to its end-of-data mark, or all of them when more than
// padding follows the mark: the lines after it are in the copy), and
// whether such a mark is left out by the save.
struct CopyMade {
  std::uint64_t data_end = 0;
  bool mark_left_out = false;
};

// The data file's bytes, and its copy twice: one for the editor, one to
// compare the edited copy with.
CopyMade make_copy(ByteReader& data, EditFolder& folder) {
  const std::unique_ptr<ByteWriter> original_data = folder.create(EditFile::original_data);
  const std::unique_ptr<ByteWriter> copy = folder.create(EditFile::copy);
  const std::unique_ptr<ByteWriter> original_copy = folder.create(EditFile::original_copy);
  EditCopyEncoder encoder;
  std::vector<char> block(kBlock);
  std::string text;
  CopyMade made;
  std::uint64_t size = 0;
  std::optional<std::uint64_t> mark;
  for (;;) {
    const std::size_t n = data.read(block.data(), block.size());
    if (n == 0) break;
    const std::string_view bytes(block.data(), n);
    if (const std::size_t at = bytes.find(kEndOfData); !mark && at != std::string_view::npos) {
      mark = size + at;
    }
    size += n;
    original_data->write(bytes);
    text.clear();
    encoder.add(bytes, text);
    copy->write(text);
    original_copy->write(text);
  }
  text.clear();
  encoder.finish(text);
  copy->write(text);
  original_copy->write(text);
  original_data->finish();
  copy->finish();
  original_copy->finish();
  made.mark_left_out = encoder.data_after_mark();
  made.data_end = mark && !made.mark_left_out ? *mark : size;
  return made;
}

// The errors of the edited copy on standard error, each named by the data
// file's name and the copy's line (its warnings are for `check`; a number
// that A would not take is an error, so that what is saved A could have
// typed); the number of errors.
std::uint64_t check_copy(std::string_view name, EditFolder& folder, CommandHost& host) {
  LogCheck::Settings settings;
  settings.utf8 = host.locale_is_utf8();
  settings.shown = LogCheck::Shown::errors_only;
  settings.numbers_are_errors = true;
  LogCheck checker(name, settings);
  std::string findings, bytes, error;
  FileLine checked;
  checked.end = LineEnd::cr_lf;  // as it will be written
  const std::unique_ptr<ByteReader> copy = folder.open(EditFile::copy);
  for_each_line(*copy, [&](std::uint64_t number, std::string_view line, bool too_long) {
    if (is_blank(line)) return;
    checked.number = number;
    read_copy_line(line, too_long, checked, bytes, error);
    checker.add(checked, findings);
    if (findings.size() >= kBlock) {
      host.write_error(findings);
      findings.clear();
    }
  });
  if (checker.errors() > 0) findings += checker.summary() + '\n';
  host.write_error(findings);
  return checker.errors();
}

// What became of the data file since the copy was made.
enum class Meanwhile { nothing, appended, changed };

// Compares the data file with its first `data_end` bytes as they were
// copied: unchanged (also when only padding after its end-of-data mark
// differs), grown by rides appended after them (which then begin at
// `data_size`), or changed.
Meanwhile compare_with_copied(EditedFile& file, ByteReader& original_data, std::uint64_t data_end,
                              std::uint64_t& data_size) {
  std::vector<char> now(kBlock), then(kBlock);
  data_size = 0;
  for (;;) {
    const std::size_t n = read_full(file, now.data(), kBlock);
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, data_end - data_size));
    const std::size_t m = read_full(original_data, then.data(), want);
    if (n < m || std::memcmp(now.data(), then.data(), m) != 0) return Meanwhile::changed;
    data_size += m;
    if (m < kBlock) {
      // The copied data ends here: what follows in the file, if anything,
      // was appended, unless it is the end of the data.
      if (n == m || now[m] == kEndOfData) return Meanwhile::nothing;
      return Meanwhile::appended;
    }
  }
}

// The checked lines of the copy as data file lines, ending in CR LF: the
// number of rides, or nothing when a line is no ride any more (the copy
// was changed after it was checked, by an editor still running).
std::optional<std::uint64_t> write_copy_lines(EditFolder& folder, ByteWriter& out) {
  PieceWriter piece(out);
  std::string bytes, error;
  FileLine checked;
  std::uint64_t rides = 0;
  bool damaged = false;
  const std::unique_ptr<ByteReader> copy = folder.open(EditFile::copy);
  for_each_line(*copy, [&](std::uint64_t, std::string_view line, bool too_long) {
    if (damaged || is_blank(line)) return;
    read_copy_line(line, too_long, checked, bytes, error);
    if (!checked.is_ride()) {
      damaged = true;
      return;
    }
    piece.text() += bytes;
    piece.text() += "\r\n";
    ++rides;
    piece.flush_if_full();
  });
  if (damaged) return std::nullopt;
  piece.flush();
  return rides;
}

// The lines appended meanwhile: how many, and how many of them are no ride
// (a program that takes no lock may have written anything).
struct Appended {
  std::uint64_t lines = 0;
  std::uint64_t damaged = 0;
};

// The bytes appended to the data file after `data_size`, up to their end
// of data, without the line end that an appender puts before its first
// ride when the data lacked one, written as they are; each line that is no
// ride goes to `damaged` with its number among them and what is wrong.
Appended write_appended(EditedFile& file, std::uint64_t data_size, ByteWriter& out,
                        std::string (*damage_of)(std::string_view line, bool too_long),
                        const std::function<void(std::uint64_t, const std::string&)>& damaged) {
  file.rewind();
  std::vector<char> block(kBlock);
  for (std::uint64_t skipped = 0; skipped < data_size;) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, data_size - skipped));
    const std::size_t n = file.read(block.data(), want);
    if (n == 0) return {};
    skipped += n;
  }
  Appended appended;
  LineSplitter counter(kMaxTextSize,
                       [&](std::uint64_t number, std::string_view line, bool too_long) {
                         if (line.empty()) return;
                         ++appended.lines;
                         const std::string damage = damage_of(line, too_long);
                         if (damage.empty()) return;
                         ++appended.damaged;
                         damaged(number, damage);
                       });
  bool started = false;
  bool ended = false;
  while (!ended) {
    const std::size_t n = file.read(block.data(), block.size());
    if (n == 0) break;
    std::string_view bytes(block.data(), n);
    if (const std::size_t end = bytes.find(kEndOfData); end != std::string_view::npos) {
      bytes = bytes.substr(0, end);
      ended = true;
    }
    if (!started) {
      const std::size_t first = bytes.find_first_not_of(std::string_view("\r\n\0", 3));
      if (first == std::string_view::npos) continue;
      bytes.remove_prefix(first);
      started = true;
    }
    out.write(bytes);
    counter.add(bytes);
  }
  counter.finish();
  return appended;
}

// What is wrong with a line appended meanwhile to a data file: that it is
// no ride; empty for a ride.
std::string ride_damage(std::string_view line, bool too_long) {
  FileLine checked;
  checked.bytes = line;
  checked.damage =
      too_long ? error_message(ErrorCode::OutOfStringSpace) : parse_ride_line(line, checked.ride);
  return checked.is_ride() ? std::string() : damage_text(checked);
}

// The garage is edited as it is: its bytes are the copy, and the copy is
// saved as its bytes (with a line end after the last line).
CopyMade copy_as_is(ByteReader& data, EditFolder& folder) {
  const std::unique_ptr<ByteWriter> original_data = folder.create(EditFile::original_data);
  const std::unique_ptr<ByteWriter> copy = folder.create(EditFile::copy);
  const std::unique_ptr<ByteWriter> original_copy = folder.create(EditFile::original_copy);
  std::vector<char> block(kBlock);
  CopyMade made;
  while (const std::size_t n = data.read(block.data(), block.size())) {
    const std::string_view bytes(block.data(), n);
    for (ByteWriter* file : {original_data.get(), copy.get(), original_copy.get()})
      file->write(bytes);
    made.data_end += n;
  }
  for (ByteWriter* file : {original_data.get(), copy.get(), original_copy.get()}) file->finish();
  return made;
}

std::string copy_text(EditFolder& folder) {
  const std::unique_ptr<ByteReader> copy = folder.open(EditFile::copy);
  std::string text;
  std::vector<char> block(kBlock);
  while (const std::size_t n = copy->read(block.data(), block.size())) text.append(block.data(), n);
  return text;
}

std::uint64_t check_garage_copy(std::string_view name, EditFolder& folder, CommandHost& host) {
  return check_edited_garage(name, copy_text(folder), host);
}

std::optional<std::uint64_t> write_as_is(EditFolder& folder, ByteWriter& out) {
  std::string text = copy_text(folder);
  if (!text.empty() && !text.ends_with('\n')) text += '\n';
  out.write(text);
  return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string garage_damage(std::string_view line, bool) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return garage_line_damage(line);
}

// What an edit makes of its file: a data file's rides (a copy in UTF-8,
// checked as check checks the file, saved a ride per line), or the
// garage's lines, taken as they are and checked as check checks the garage.
struct EditKind {
  CopyMade (*copy)(ByteReader& data, EditFolder& folder);
  std::uint64_t (*check)(std::string_view name, EditFolder& folder, CommandHost& host);
  std::optional<std::uint64_t> (*write)(EditFolder& folder, ByteWriter& out);
  std::string (*damage)(std::string_view line, bool too_long);
  const char* noun;
};

constexpr EditKind kRideEdit{make_copy, check_copy, write_copy_lines, ride_damage, "ride"};
constexpr EditKind kGarageEdit{copy_as_is, check_garage_copy, write_as_is, garage_damage, "line"};

// One edit: the file's name as the rider gave it and as it is shown, the
// folder of its copy, and the host.
class Edit {
 public:
  Edit(const EditOptions& options, CommandHost& host, EditHost& edit)
      : name_(options.file),
        host_(host),
        edit_(edit),
        kind_(options.garage ? kGarageEdit : kRideEdit) {
    std::string utf8;
    append_name_utf8(utf8, name_);
    append_printable(shown_, utf8, host.locale_is_utf8());
  }

  // What the edit came to, for standard output once it is over (a failure
  // to write it is standard output's, not the edit's).
  const std::string& result() const { return result_; }

  int run() {
    if (name_.empty() || !is_valid_file_name(name_)) {
      return fail(shown_ + ": " + std::string(error_message(ErrorCode::BadFileName)));
    }
    const std::string editor = editor_command(host_, edit_);
    {
      const std::unique_ptr<EditedFile> data = edit_.open_edited(name_);
      data->expect_writable();
      folder_ = edit_.make_folder(copy_name());
      made_ = kind_.copy(*data, *folder_);
    }
    try {
      return edit_and_save(editor);
    } catch (const ProgramEnd&) {
      // A break or an end request (while the editor ran, at the question, or
      // while the lock was waited for): what the rider typed is kept, in
      // the copy or in the editor's own files beside it (a swap file).
      if (folder_ && folder_->holds_other_files()) {
        folder_->keep_all();
        std::string path;
        append_name_utf8(path, folder_->path());
        std::string text =
            "ended by a signal; nothing written; the edit's folder, with the "
            "editor's files, is kept as ";
        append_printable(text, path, host_.locale_is_utf8());
        fail(text);
      } else if (folder_) {
        stop_unsaved("ended by a signal", copy_changed());
      }
      throw;
    }
  }

 private:
  enum class Answer { edit_again, discard, none };

  int edit_and_save(const std::string& editor) {
    for (;;) {
      if (const EditorFailure failure = edit_.run_editor(editor, folder_->copy_path())) {
        return stop_unsaved("the editor failed (" + editor + ": " + *failure + ")", copy_changed());
      }
      // An unchanged copy of logs joined after an end-of-data mark still
      // differs from the file: the editor showed them joined, and the save
      // joins them.
      if (!copy_changed() && !made_.mark_left_out) {
        result_ = "no changes\n";
        return 0;
      }
      if (kind_.check(name_, *folder_, host_) == 0) return save();
      switch (ask()) {
        case Answer::edit_again:
          continue;
        case Answer::discard:
          return fail(shown_ + ": changes discarded; nothing written");
        case Answer::none:
          return stop_unsaved("no answer", true);
      }
    }
  }

  // The copy is named as the data file, so that the editor shows that name.
  std::string copy_name() const {
    const std::size_t cut = name_.find_last_of("/\\");
    std::string base = cut == std::string::npos ? name_ : name_.substr(cut + 1);
    if (const std::size_t colon = base.find(':'); colon == 1) base = base.substr(2);
    return base;
  }

  bool copy_changed() {
    const std::unique_ptr<ByteReader> copy = folder_->open(EditFile::copy);
    const std::unique_ptr<ByteReader> original = folder_->open(EditFile::original_copy);
    return !same_bytes(*copy, *original);
  }

  Answer ask() {
    for (;;) {
      host_.write_error(kQuestion);
      const std::optional<std::string> answer = edit_.read_answer();
      if (!answer) {
        host_.write_error("\n");
        return Answer::none;
      }
      const std::size_t first = answer->find_first_not_of(" \t");
      if (first == std::string::npos) continue;
      const char letter = (*answer)[first];
      if (letter == 'e' || letter == 'E') return Answer::edit_again;
      if (letter == 'd' || letter == 'D') return Answer::discard;
    }
  }

  int save() {
    std::string done, backup;
    try {
      const std::unique_ptr<EditedFile> file = edit_.open_edited(name_);
      file->lock();
      std::uint64_t data_size = 0;
      const std::unique_ptr<ByteReader> original_data = folder_->open(EditFile::original_data);
      const Meanwhile meanwhile =
          compare_with_copied(*file, *original_data, made_.data_end, data_size);
      if (meanwhile == Meanwhile::changed) {
        return stop_unsaved(shown_ + " was changed by another program while it was edited", true);
      }
      const std::unique_ptr<Replacement> replacement = file->replacement();
      const std::optional<std::uint64_t> rides = kind_.write(*folder_, *replacement);
      if (!rides) return stop_unsaved("the copy was changed after it was checked", true);
      std::string damaged;
      const Appended appended =
          meanwhile == Meanwhile::appended
              ? write_appended(*file, data_size, *replacement, kind_.damage,
                               [&](std::uint64_t number, const std::string& what) {
                                 damaged += "velotrak: " + shown_ + ": line " +
                                            std::to_string(*rides + number) + ": ";
                                 append_printable(damaged, what, host_.locale_is_utf8());
                                 damaged += " (added meanwhile by another program)\n";
                               })
              : Appended{};
      replacement->commit();
      backup = replacement->backup_path();
      host_.write_error(damaged);
      done = shown_ + ": " + count_text(*rides, kind_.noun) + " saved";
      if (appended.lines > 0) {
        done += ", and " + count_text(appended.lines - appended.damaged, kind_.noun) +
                " added meanwhile kept after them";
      }
      if (appended.damaged > 0) {
        done += ", with " + count_text(appended.damaged, "damaged line") + " added meanwhile";
      }
      if (made_.mark_left_out) done += " (the end-of-data mark that hid rides left out)";
    } catch (const FatalError& error) {
      return stop_unsaved(failure_text(error), true);
    }
    std::string shown_backup;
    append_name_utf8(shown_backup, backup);
    result_ = done + "; the old content is in ";
    append_printable(result_, shown_backup, host_.locale_is_utf8());
    result_ += '\n';
    return 0;
  }

  std::string failure_text(const FatalError& error) const {
    std::string line = failure_line(name_, error, std::nullopt);
    line.erase(0, std::string_view("velotrak: ").size());
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }

  // Nothing was written; the edited copy is kept (and named) when it holds
  // the rider's changes.
  int stop_unsaved(const std::string& why, bool keep) {
    std::string text = why + "; nothing written";
    if (keep) {
      folder_->keep_copy();
      std::string path;
      append_name_utf8(path, folder_->copy_path());
      text += "; the edited copy is kept as ";
      append_printable(text, path, host_.locale_is_utf8());
    }
    return fail(text);
  }

  int fail(const std::string& text) {
    host_.write_error("velotrak: " + text + "\n");
    return 1;
  }

  std::string name_;
  std::string shown_;
  std::string result_;
  CommandHost& host_;
  EditHost& edit_;
  std::unique_ptr<EditFolder> folder_;
  CopyMade made_;
  const EditKind& kind_;
};

}  // namespace

const CommandEntry kEditCommand{
    "edit", "[FILE]", 0,
    1,      kOptions, "edit the rides of FILE (default RideInfo.dat) in $VISUAL or $EDITOR"};

std::variant<EditOptions, UsageError> edit_options(const CommandLine& line) {
  EditOptions options;
  options.garage = line.has("--garage");
  options.file = line.operand(options.garage ? "" : kDefaultFileName);
  return options;
}

std::string editor_command(const CommandHost& host, EditHost& edit) {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    if (const auto value = host.environment(name); value && !value->empty()) return *value;
  }
  return edit.command_exists("editor") ? "editor" : "vi";
}

int run_edit(const EditOptions& given, CommandHost& host, EditHost& edit) {
  EditOptions options = given;
  if (options.garage && options.file.empty()) {
    const auto settings = read_settings(host);
    if (const auto* error = std::get_if<std::string>(&settings)) {
      host.write_error(*error);
      return 1;
    }
    options.file = garage_path(std::get<SettingsReading>(settings).settings, kDefaultFileName);
  }
  Edit session(options, host, edit);
  int status = 1;
  try {
    status = session.run();
  } catch (const FatalError& error) {
    host.write_error(failure_line(options.file, error, std::nullopt));
    return 1;
  }
  host.write_output(session.result());
  return status;
}

}  // namespace velotrak
