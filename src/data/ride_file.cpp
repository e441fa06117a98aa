#include "data/ride_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/signals.h"
#include "data/file_names.h"
#include "devices/run_time_error.h"

namespace velotrak {

namespace {

// 64 KiB: larger reads measured slower here (the copy from the page cache
// no longer stays in the core's cache), smaller ones cost more calls. A
// multiple of 64, so the CR groups of the line reader lie in the buffer.
constexpr std::size_t kBufferSize = std::size_t{64} << 10;
static_assert(kBufferSize % 64 == 0);
constexpr char kEndOfData = 0x1A;
// How often a held lock is tried again.
constexpr int kLockRetryMs = 10;

// The message for a failed open. For reading, a missing file is "File not
// found" unless a directory of its path is missing.
ErrorCode open_failure(int err, OpenMode mode, const std::string& path) {
  switch (err) {
    case ENOENT:
      if (mode == OpenMode::read) {
        const std::string dir = directory_of(path);
        struct stat st;
        if (dir.empty() || (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
          return ErrorCode::FileNotFound;
        }
      }
      return ErrorCode::PathNotFound;
    case ENOTDIR:
      return ErrorCode::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO:  // a socket, or a FIFO or device that cannot be opened so
      return ErrorCode::PathFileAccessError;
    case EROFS:
      return ErrorCode::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
      // Only a creation can fail this way: no room for a new entry.
      return mode == OpenMode::append ? ErrorCode::TooManyFiles : ErrorCode::FileNotFound;
    case EMFILE:
    case ENFILE:
      return ErrorCode::TooManyFiles;
    case EIO:
      return ErrorCode::DeviceIOError;
    case ENAMETOOLONG:
      return ErrorCode::BadFileName;
    default:
      return mode == OpenMode::append ? ErrorCode::PathFileAccessError : ErrorCode::FileNotFound;
  }
}

// The message for a failed read, write, cut or sync of an open file.
ErrorCode io_failure(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the process's file size limit: as good as a full disk
      return ErrorCode::DiskFull;
    case EIO:
      return ErrorCode::DeviceIOError;
    case EROFS:
      return ErrorCode::PermissionDenied;
    default:
      return ErrorCode::PathFileAccessError;
  }
}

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

// Holds an advisory exclusive lock on the file while a record is placed,
// so that two instances appending to one file never mix their lines.
//
// Taken without blocking and tried again every few milliseconds: another
// instance holds it only while it writes one line, and meanwhile an end
// request or a break must still end this program.
class AppendLock {
 public:
  explicit AppendLock(int fd) : fd_(fd) {
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR && errno != EWOULDBLOCK) fatal_error(ErrorCode::PathFileAccessError);
      signals::check_end_requests();
      if (errno == EWOULDBLOCK) signals::wait_for_signal(kLockRetryMs);
      signals::check_end_requests();
    }
  }
  ~AppendLock() { ::flock(fd_, LOCK_UN); }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;

 private:
  int fd_;
};

}  // namespace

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
  if (fd_ >= 0) fatal_error(ErrorCode::FileAlreadyOpen);

  const std::string path = resolve_file_name(name);
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is
  // cleared at once, so reading and writing block as usual.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  flags |= mode == OpenMode::read ? O_RDONLY : (O_RDWR | O_CREAT);
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) fatal_error(open_failure(errno, mode, path));

  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    fatal_error(io_failure(err));
  }
  // Only a regular file holds rides: a FIFO would take rides that nobody
  // reads (and lose them), and a device such as /dev/zero would keep a view
  // or a count reading for ever.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    fatal_error(ErrorCode::PathFileAccessError);
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    fatal_error(ErrorCode::PathFileAccessError);
  }

  fd_ = fd;
  mode_ = mode;
  end_seen_ = false;
  written_ = false;
  buffer_ = std::make_unique<char[]>(kBufferSize);
  buffer_pos_ = 0;
  buffer_len_ = 0;
  nul_pos_ = 0;
  end_byte_ = false;
  cr_group_ = no_group;
}

void RideFile::close_file() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Only a file that was written to needs fsync: opening for appending and
  // closing at once (as at start and in option C) leaves nothing to flush,
  // and fsync would still wait for the disk's cache to be flushed.
  const bool sync = mode_ == OpenMode::append && written_;
  fd_ = -1;
  buffer_.reset();
  buffer_pos_ = buffer_len_ = nul_pos_ = 0;
  end_byte_ = false;
  cr_group_ = no_group;
  end_seen_ = false;

  // Every record is already written whole; fsync makes sure it is on disk.
  int err = 0;
  if (sync && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err != 0) fatal_error(io_failure(err));
}

bool RideFile::is_open() const { return fd_ >= 0; }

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
  signals::check_end_requests();
  ssize_t n;
  while ((n = ::read(fd_, buffer_.get(), kBufferSize)) < 0 && errno == EINTR) {
    signals::check_end_requests();
  }
  if (n < 0) fatal_error(io_failure(errno));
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
  if (fd_ < 0) fatal_error(ErrorCode::BadFileNameOrNumber);
  if (mode_ != OpenMode::read) fatal_error(ErrorCode::InputPastEndOfFile);
}

void RideFile::append_text(std::string& text, const char* first, const char* last) {
  const auto count = static_cast<std::size_t>(last - first);
  if (count > max_text_size - text.size()) fatal_error(ErrorCode::OutOfStringSpace);
  text.append(first, count);
}

bool RideFile::at_end_slow() {
  if (fd_ < 0) fatal_error(ErrorCode::BadFileNameOrNumber);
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
  struct stat st;
  if (::fstat(fd_, &st) != 0) fatal_error(io_failure(errno));
  const auto size = static_cast<std::size_t>(st.st_size);
  WritePosition where;
  char last = '\n';  // no data: nothing to end
  while (where.offset < size) {
    signals::check_end_requests();
    const std::size_t want = std::min(kBufferSize, size - where.offset);
    const ssize_t n = ::pread(fd_, buffer_.get(), want, static_cast<off_t>(where.offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      fatal_error(io_failure(errno));
    }
    if (n == 0) break;  // cut meanwhile by another program
    const char* const first = buffer_.get();
    const char* const hit = find_byte(first, first + n, kEndOfData);
    for (const char* p = hit; p != first;) {
      if (*--p != '\0') {
        last = *p;
        break;
      }
    }
    where.offset += static_cast<std::size_t>(hit - first);
    if (hit != first + n) break;
  }
  where.needs_line_end = last != '\r' && last != '\n';
  return where;
}

// Writes one record line whole or not at all: on a failed or short write
// the file is cut back to where the line began before the failure is
// reported, so no half line is ever left behind.
void RideFile::write_line(const std::string& record_line) {
  AppendLock lock(fd_);
  const WritePosition where = find_write_position();
  const std::size_t start = where.offset;
  // A last line without its line end gets one, in the same write as the
  // record, so that the ride is not glued onto it.
  const std::string ended = where.needs_line_end ? "\r\n" + record_line : std::string();
  const std::string& line = where.needs_line_end ? ended : record_line;
  const char* data = line.data();
  std::size_t left = line.size();
  struct stat st;
  if (::fstat(fd_, &st) != 0) fatal_error(io_failure(errno));
  // Anything from the end of the data on would hide or follow the new line.
  if (static_cast<std::size_t>(st.st_size) > start &&
      ::ftruncate(fd_, static_cast<off_t>(start)) != 0) {
    fatal_error(io_failure(errno));
  }
  std::size_t pos = start;
  int err = 0;
  while (left > 0) {
    const ssize_t n = ::pwrite(fd_, data, left, static_cast<off_t>(pos));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) {
      err = ENOSPC;
      break;
    }
    data += n;
    pos += static_cast<std::size_t>(n);
    left -= static_cast<std::size_t>(n);
  }
  if (err != 0) {
    if (pos > start) {
      while (::ftruncate(fd_, static_cast<off_t>(start)) != 0 && errno == EINTR) {
      }
    }
    fatal_error(io_failure(err));
  }
}

void RideFile::write_record(const RideRecord& record) {
  if (fd_ < 0) fatal_error(ErrorCode::BadFileNameOrNumber);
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
