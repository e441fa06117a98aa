#include "data/ride_file.h"

#include <algorithm>
#include <cstring>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "data/file_names.h"

namespace velotrak {

namespace {

// 64 KiB: larger reads measured slower here (the copy from the page cache
// no longer stays in the core's cache), smaller ones cost more calls. A
// multiple of 64, so the CR groups of the line reader lie in the buffer.
constexpr std::size_t kBufferSize = std::size_t{64} << 10;
static_assert(kBufferSize % 64 == 0);
constexpr char kEndOfData = 0x1A;

// The first `stop` byte in [first, last), or `last`.
const char* find_byte(const char* first, const char* last, char stop) {
  const void* hit = std::memchr(first, stop, static_cast<std::size_t>(last - first));
  return hit != nullptr ? static_cast<const char*>(hit) : last;
}

// The bytes that end a number field's text, or that the byte-by-byte
// reader must handle itself (the LF rules).
inline bool is_number_field_stop(char c) {
  return c == ',' || c == ' ' || c == '\r' || c == '\n';
}

// A text field as written: the format has no escape, so a double quote
// would end the field early and 0x1A would end the data on reading. They
// are stored as an apostrophe and a blank.
void append_text_field(std::string& line, const std::string& text) {
  line += '"';
  for (char c : text) {
    if (c == '"') {
      line += '\'';
    } else if (c == kEndOfData) {
      line += ' ';
    } else {
      line += c;
    }
  }
  line += '"';
}

// Holds the file's lock while a record is placed, so that two instances
// appending to one file never mix their lines.
class AppendLock {
 public:
  explicit AppendLock(OpenFile& file) : file_(file) { file_.lock(); }
  ~AppendLock() { file_.unlock(); }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;

 private:
  OpenFile& file_;
};

}  // namespace

RideFile::RideFile(FileHost& host) : host_(host) {}

RideFile::~RideFile() {
  try {
    close_file();
  } catch (const FatalError&) {
    // A destructor cannot report; the end sequence closes the file first.
  }
}

void RideFile::open_file(std::string_view name, OpenMode mode) {
  if (name.empty()) fatal_error(ErrorCode::BadFileNameOrNumber);
  if (!is_valid_file_name(name)) fatal_error(ErrorCode::BadFileName);
  if (file_) fatal_error(ErrorCode::FileAlreadyOpen);

  file_ = host_.open(name, mode);
  mode_ = mode;
  end_seen_ = false;
  written_ = false;
  buffer_ = std::make_unique<char[]>(kBufferSize);
  buffer_pos_ = 0;
  buffer_len_ = 0;
  nul_pos_ = 0;
  end_byte_ = false;
  cr_group_ = no_group;
  block_offset_ = 0;
  block_size_ = 0;
}

void RideFile::close_file() {
  if (!file_) return;
  const std::unique_ptr<OpenFile> file = std::move(file_);
  // Only a file that was written to needs fsync: opening for appending and
  // closing at once (as at start and in option C) leaves nothing to flush,
  // and fsync would still wait for the disk's cache to be flushed.
  const bool sync = mode_ == OpenMode::append && written_;
  buffer_.reset();
  buffer_pos_ = buffer_len_ = nul_pos_ = 0;
  end_byte_ = false;
  cr_group_ = no_group;
  end_seen_ = false;
  // Every record is already written whole; the sync makes sure it is on disk.
  file->close(sync);
}

bool RideFile::is_open() const { return file_ != nullptr; }

std::uint64_t RideFile::read_offset() const { return block_offset_ + buffer_pos_; }

std::uint64_t RideFile::line_at(std::uint64_t offset) {
  if (!file_) fatal_error(ErrorCode::BadFileNameOrNumber);
  std::uint64_t line = 1;
  std::uint64_t at = 0;
  bool after_cr = false;  // the byte before was a CR: an LF now ends no second line
  std::string block(kBufferSize, '\0');
  while (at < offset) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, offset - at));
    const std::size_t n = file_->read_at(at, block.data(), want);
    if (n == 0) break;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = block[i];
      if (c == '\r' || (c == '\n' && !after_cr)) ++line;
      after_cr = c == '\r';
    }
    at += n;
  }
  return line;
}

// Reads the next block. The data of the block ends at its first 0x1A, if
// any (then nothing more is ever read), and the first 0x00 in it is noted so
// that the readers can take whole runs of bytes up to it.
bool RideFile::fill_buffer() {
  if (end_seen_) return false;
  if (end_byte_) {
    end_seen_ = true;
    return false;
  }
  // Once per block: a long read (a huge file, or one of 0x00 bytes only)
  // still ends at once on a break or an end request.
  check_end_requests();
  const std::size_t n = file_->read(buffer_.get(), kBufferSize);
  block_offset_ += block_size_;
  block_size_ = n;
  cr_group_ = no_group;  // the kept CR bits were of the old block
  const char* first = buffer_.get();
  const char* last = first + n;
  const char* end_byte = find_byte(first, last, kEndOfData);
  end_byte_ = end_byte != last;
  buffer_pos_ = 0;
  buffer_len_ = static_cast<std::size_t>(end_byte - first);
  nul_pos_ = static_cast<std::size_t>(find_byte(first, end_byte, '\0') - first);
  if (buffer_len_ == 0) {
    end_seen_ = true;
    return false;
  }
  return true;
}

// Passes over the 0x00 at the read position and notes the next one.
void RideFile::skip_nul() {
  ++buffer_pos_;
  const char* first = buffer_.get();
  nul_pos_ = static_cast<std::size_t>(
      find_byte(first + buffer_pos_, first + buffer_len_, '\0') - first);
}

inline int RideFile::peek_byte() {
  for (;;) {
    if (buffer_pos_ < buffer_len_) {
      if (buffer_pos_ != nul_pos_) return static_cast<unsigned char>(buffer_[buffer_pos_]);
      skip_nul();
      continue;
    }
    if (!fill_buffer()) return no_byte;
  }
}

void RideFile::expect_readable() {
  if (!file_) fatal_error(ErrorCode::BadFileNameOrNumber);
  if (mode_ != OpenMode::read) fatal_error(ErrorCode::InputPastEndOfFile);
}

void RideFile::append_text(std::string& text, const char* first, const char* last) {
  const auto count = static_cast<std::size_t>(last - first);
  if (count > max_text_size - text.size()) fatal_error(ErrorCode::OutOfStringSpace);
  text.append(first, count);
}

bool RideFile::at_end_slow() {
  if (!file_) fatal_error(ErrorCode::BadFileNameOrNumber);
  if (mode_ != OpenMode::read) fatal_error(ErrorCode::BadFileMode);
  // 0x00 bytes are passed over: a rest of the data that holds nothing else
  // (the tail of a file zero-filled by a crash) is its end.
  return peek_byte() == no_byte;
}

void RideFile::skip_spaces() {
  while (peek_byte() == ' ') ++buffer_pos_;
}

void RideFile::consume_line_end_after_cr() {
  if (peek_byte() == '\n') ++buffer_pos_;
}

// After a quoted text or a number ended by a space: blanks, then a comma,
// or CR with the LF after it; any other byte begins the next field.
void RideFile::finish_after_value() {
  skip_spaces();
  const int c = peek_byte();
  if (c == ',') {
    ++buffer_pos_;
  } else if (c == '\r') {
    ++buffer_pos_;
    consume_line_end_after_cr();
  }
}

std::string RideFile::read_line() {
  std::string line;
  read_line(line);
  return line;
}

// A line that the inline fast path does not take: it meets a 0x00, the end
// of the buffer or of the data, or a CR right after an LF.
void RideFile::read_line_slow(std::string& line) {
  expect_readable();
  if (peek_byte() == no_byte) fatal_error(ErrorCode::InputPastEndOfFile);
  line.clear();
  while (take_until('\r', line)) {
    // A CR right after an LF belongs to the line (0x00 bytes between them
    // are never part of it, so the line's last byte tells).
    if (!line.empty() && line.back() == '\n') {
      static constexpr char kCr = '\r';
      append_text(line, &kCr, &kCr + 1);
      continue;
    }
    consume_line_end_after_cr();
    break;
  }
}

bool RideFile::take_until(char delimiter, std::string& text) {
  for (;;) {
    if (buffer_pos_ == buffer_len_ && !fill_buffer()) return false;
    if (buffer_pos_ == nul_pos_) {
      skip_nul();
      continue;
    }
    const char* first = buffer_.get() + buffer_pos_;
    const char* last = buffer_.get() + nul_pos_;
    const char* stop = find_byte(first, last, delimiter);
    if (stop != first) append_text(text, first, stop);
    buffer_pos_ = static_cast<std::size_t>(stop - buffer_.get());
    if (stop == last) continue;
    ++buffer_pos_;  // the delimiter
    return true;
  }
}

void RideFile::read_quoted_text(std::string& text) {
  ++buffer_pos_;  // the opening quote
  // Fast path: the closing quote lies in the buffer before the next 0x00
  // (the data of a block holds no 0x1A), and so, usually, does the comma
  // or CR LF after it. Anything else after it is left to
  // finish_after_value.
  const char* const base = buffer_.get();
  const char* const first = base + buffer_pos_;
  const char* const last = base + nul_pos_;
  const char* const close = find_byte(first, last, '"');
  if (close != last) {
    text.assign(first, close);
    const std::size_t after = static_cast<std::size_t>(close - base) + 1;
    if (after < nul_pos_ && base[after] == ',') {
      buffer_pos_ = after + 1;
    } else if (after + 1 < nul_pos_ && base[after] == '\r' && base[after + 1] == '\n') {
      buffer_pos_ = after + 2;
    } else {
      buffer_pos_ = after;
      finish_after_value();
    }
    return;
  }
  text.clear();
  if (take_until('"', text)) finish_after_value();
}

std::string RideFile::read_unquoted_text() {
  std::string text;
  bool after_lf = false;
  for (;;) {
    const int c = peek_byte();
    if (c == no_byte) break;
    ++buffer_pos_;
    if (c == ',') break;
    if (c == '\n') {
      after_lf = true;
      continue;
    }
    if (c == '\r') {
      if (after_lf) {
        after_lf = false;
        continue;
      }
      consume_line_end_after_cr();
      break;
    }
    after_lf = false;
    if (text.size() >= max_text_size) fatal_error(ErrorCode::OutOfStringSpace);
    text += static_cast<char>(c);
  }
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  const std::size_t end = text.find_last_not_of(' ');
  text = text.substr(begin, end + 1 - begin);
  if (text.front() == '"') {
    const std::size_t close = text.find('"', 1);
    text = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return text;
}

// The end of a number field found whole in the buffer: the field's text
// stops at `stop`, a comma, space or CR.
void RideFile::finish_number_at(const char* stop) {
  buffer_pos_ = static_cast<std::size_t>(stop - buffer_.get());
  if (*stop == ' ') {
    finish_after_value();
  } else {
    ++buffer_pos_;
    if (*stop == '\r') consume_line_end_after_cr();
  }
}

Single RideFile::read_number_field() {
  // Fast paths: the field lies whole in the buffer before the next 0x00,
  // ends at a comma, space or CR and holds no LF, so its bytes are the
  // field's text as they stand and are converted where they are.
  const char* first = buffer_.get() + buffer_pos_;
  const char* last = buffer_.get() + nul_pos_;
  const auto ends_field = [last](const char* stop) {
    return stop != last && (*stop == ',' || *stop == ' ' || *stop == '\r');
  };
  // The usual field, a plain decimal, is read while its end is looked for.
  {
    Single value = 0.0f;
    std::size_t length = 0;
    if (read_plain_decimal(std::string_view(first, static_cast<std::size_t>(last - first)), value,
                           length) &&
        ends_field(first + length)) {
      finish_number_at(first + length);
      return value;
    }
  }
  {
    const char* stop = first;
    while (stop != last && !is_number_field_stop(*stop)) ++stop;
    if (ends_field(stop)) {
      const Single value =
          parse_number(std::string_view(first, static_cast<std::size_t>(stop - first))).value;
      finish_number_at(stop);
      return value;
    }
  }
  // General path, byte by byte.
  std::string text;
  bool after_lf = false;
  for (;;) {
    const int c = peek_byte();
    if (c == no_byte) break;
    if (c == ' ') {
      finish_after_value();
      break;
    }
    ++buffer_pos_;
    if (c == ',') break;
    if (c == '\r') {
      if (after_lf) {
        after_lf = false;
        continue;
      }
      consume_line_end_after_cr();
      break;
    }
    after_lf = c == '\n';
    if (text.size() >= max_text_size) fatal_error(ErrorCode::OutOfStringSpace);
    text += static_cast<char>(c);
  }
  return parse_number(text).value;
}

// Blanks skipped, then the field's first byte, which must be there.
int RideFile::start_field() {
  // Usually it stands at the read position, before the next 0x00.
  if (buffer_pos_ < nul_pos_ && buffer_[buffer_pos_] != ' ') {
    return static_cast<unsigned char>(buffer_[buffer_pos_]);
  }
  skip_spaces();
  const int c = peek_byte();
  if (c == no_byte) fatal_error(ErrorCode::InputPastEndOfFile);
  return c;
}

void RideFile::read_text_field(std::string& text) {
  if (start_field() == '"') {
    read_quoted_text(text);
  } else {
    text = read_unquoted_text();
  }
}

RideRecord RideFile::read_record() {
  RideRecord record;
  read_record(record);
  return record;
}

void RideFile::read_record(RideRecord& record) {
  expect_readable();
  read_text_field(record.date);
  start_field();
  record.max_speed = read_number_field();
  start_field();
  record.odometer = read_number_field();
  start_field();
  record.trip_distance = read_number_field();
  start_field();
  record.average_speed = read_number_field();
  start_field();
  record.total_time = read_number_field();
  read_text_field(record.comments);
}

// Where the next record goes: the end of the data (the first 0x1A in the
// file, or its physical end), and whether the data's last byte, 0x00 bytes
// aside, leaves a line unended (a hand-edited file without its last CR LF),
// so that the record needs a line end in front of it.
RideFile::WritePosition RideFile::find_write_position() {
  const std::uint64_t size = file_->size();
  WritePosition where;
  char last = '\n';  // no data: nothing to end
  while (where.offset < size) {
    check_end_requests();
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, size - where.offset));
    const std::size_t n = file_->read_at(where.offset, buffer_.get(), want);
    if (n == 0) break;  // cut meanwhile by another program
    const char* const first = buffer_.get();
    const char* const hit = find_byte(first, first + n, kEndOfData);
    for (const char* p = hit; p != first;) {
      if (*--p != '\0') {
        last = *p;
        break;
      }
    }
    where.offset += static_cast<std::uint64_t>(hit - first);
    if (hit != first + n) break;
  }
  where.needs_line_end = last != '\r' && last != '\n';
  return where;
}

// Writes one record line whole or not at all (OpenFile::write_whole), at
// the end of the data, under the lock.
void RideFile::write_line(const std::string& record_line) {
  AppendLock lock(*file_);
  const WritePosition where = find_write_position();
  // Anything from the end of the data on would hide or follow the new line.
  if (file_->size() > where.offset) file_->cut(where.offset);
  // A last line without its line end gets one, in the same write as the
  // record, so that the ride is not glued onto it.
  if (where.needs_line_end) {
    file_->write_whole(where.offset, "\r\n" + record_line);
  } else {
    file_->write_whole(where.offset, record_line);
  }
}

void RideFile::write_record(const RideRecord& record) {
  if (!file_) fatal_error(ErrorCode::BadFileNameOrNumber);
  if (mode_ != OpenMode::append) fatal_error(ErrorCode::BadFileMode);
  written_ = true;
  std::string line;
  line.reserve(record.date.size() + record.comments.size() + 80);
  append_text_field(line, record.date);
  for (const Single value : {record.max_speed, record.odometer, record.trip_distance,
                             record.average_speed, record.total_time}) {
    line += ',';
    line += file_form(value);
  }
  line += ',';
  append_text_field(line, record.comments);
  line += "\r\n";
  write_line(line);
}

}  // namespace velotrak
