#include "data/ride_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "data/end_mark.h"
#include "data/file_names.h"
#include "data/quick_paths.h"
#include "data/ride_format.h"

namespace velotrak {

namespace {

// 64 KiB: the block stays in the core's cache between the kernel's copy
// into it and the one pass that reads it. bench/count.sh measured 128 KiB
// about 3% quicker for counting, but the larger block pushes the search's
// max RSS past 4 MiB; 256 KiB was no quicker.
constexpr std::size_t kBufferSize = std::size_t{64} << 10;
constexpr std::align_val_t kBufferAlignment{4096};

// The first `stop` byte in [first, last), or `last`.
const char* find_byte(const char* first, const char* last, char stop) {
  const void* hit = std::memchr(first, stop, static_cast<std::size_t>(last - first));
  return hit != nullptr ? static_cast<const char*>(hit) : last;
}

}  // namespace

void RideFile::PageDelete::operator()(char* block) const {
  ::operator delete[](block, kBufferAlignment);
}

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
  name_ = name;
  mode_ = mode;
  end_seen_ = false;
  append_.reset();
  buffer_.reset(static_cast<char*>(::operator new[](kBufferSize, kBufferAlignment)));
  buffer_pos_ = 0;
  buffer_len_ = 0;
  nul_pos_ = 0;
  end_byte_ = false;
  block_offset_ = 0;
  block_size_ = 0;
}

void RideFile::close_file() {
  if (!file_) return;
  release_lock();
  const std::unique_ptr<OpenFile> file = std::move(file_);
  // Only a file that was written to needs fsync: opening for appending and
  // closing at once (as at start and in option C) leaves nothing to flush,
  // and fsync would still wait for the disk's cache to be flushed.
  const bool sync = mode_ == OpenMode::append && append_.written();
  buffer_.reset();
  buffer_pos_ = buffer_len_ = nul_pos_ = 0;
  end_byte_ = false;
  end_seen_ = false;
  // Every record is already written whole; the sync makes sure it is on disk.
  file->close(sync);
}

bool RideFile::is_open() const { return file_ != nullptr; }

RideLines RideFile::lines() {
  if (!file_) fatal_error(ErrorCode::BadFileNameOrNumber);
  return RideLines(*file_);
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
  end_if_requested();
  const std::size_t n = file_->read(buffer_.get(), kBufferSize);
  block_offset_ += block_size_;
  block_size_ = n;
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

int RideFile::BufferBytes::peek() {
  RideFile& f = file_;
  if (f.buffer_pos_ == f.buffer_len_ && !f.fill_buffer()) return no_byte;
  return static_cast<unsigned char>(f.buffer_[f.buffer_pos_]);
}

// Where the quick paths must stop: the next 0x00 at or after the read
// position, or the end of the buffer's data.
std::size_t RideFile::fast_limit() {
  if (nul_pos_ < buffer_pos_) {
    const char* first = buffer_.get();
    nul_pos_ =
        static_cast<std::size_t>(find_byte(first + buffer_pos_, first + buffer_len_, '\0') - first);
  }
  return nul_pos_;
}

void RideFile::expect_readable() {
  if (!file_) fatal_error(ErrorCode::BadFileNameOrNumber);
  if (mode_ != OpenMode::read) fatal_error(ErrorCode::InputPastEndOfFile);
}

// The checks of at_end, which counting and searching stand in for.
void RideFile::expect_countable() {
  if (!file_) fatal_error(ErrorCode::BadFileNameOrNumber);
  if (mode_ != OpenMode::read) fatal_error(ErrorCode::BadFileMode);
}

bool RideFile::at_end_slow() {
  expect_countable();
  // 0x00 bytes are passed over: a rest of the data that holds nothing else
  // (the tail of a file zero-filled by a crash) is its end.
  return plain_.at_end();
}

std::string RideFile::read_line() {
  std::string line;
  read_line(line);
  return line;
}

// Each read takes the usual shape from the buffer, up to its next 0x00, by
// its quick path; the plain reader reads what that does not take.
void RideFile::read_line(std::string& line) {
  expect_readable();
  const char* const first = buffer_.get() + buffer_pos_;
  if (const char* cr = quick_line_end(first, buffer_.get() + fast_limit())) {
    line.assign(first, cr);
    buffer_pos_ += static_cast<std::size_t>(cr - first) + 2;  // the CR LF too
    return;
  }
  plain_.read_line(line);
}

void RideFile::read_text_field(std::string& text) {
  const char* const first = buffer_.get() + buffer_pos_;
  if (const char* close = quick_text_end(first, buffer_.get() + fast_limit())) {
    text.assign(first + 1, close);
    // The quote, then the comma or CR LF.
    buffer_pos_ += static_cast<std::size_t>(close - first) + (close[1] == ',' ? 2 : 3);
    return;
  }
  plain_.read_text_field(text);
}

Single RideFile::read_number_field() {
  const char* const base = buffer_.get();
  const QuickNumber number = quick_number_field(base + buffer_pos_, base + fast_limit());
  if (number.next == nullptr) return plain_.read_number_field();
  if (number.refusal) fatal_error(*number.refusal);
  buffer_pos_ = static_cast<std::size_t>(number.next - base);
  return number.value;
}

RideRecord RideFile::read_record() {
  RideRecord record;
  read_record(record);
  return record;
}

void RideFile::read_record(RideRecord& record) {
  expect_readable();
  read_fields(*this, record);
}

std::uint64_t RideFile::count_lines() {
  expect_countable();
  LineCount count;
  // What is left in the buffer, then block after block straight from the
  // file: the bytes are looked at once, where they were read.
  BlockEnd end =
      count_block(count, buffer_.get() + buffer_pos_, buffer_len_ - buffer_pos_, kMaxTextSize);
  bool more = !end_byte_ && !end_seen_;
  buffer_pos_ = buffer_len_ = nul_pos_ = 0;
  while (end == BlockEnd::more && more) {
    end_if_requested();  // once per block, as every read
    const std::size_t n = file_->read(buffer_.get(), kBufferSize);
    if (n == 0) break;
    end = count_block(count, buffer_.get(), n, kMaxTextSize);
  }
  end_seen_ = true;
  end_byte_ = false;
  if (end == BlockEnd::line_too_long) fatal_error(ErrorCode::OutOfStringSpace);
  return count.total();
}

bool RideFile::find_record(const RideQuery& query, RideRecord& record) {
  const RideScanner scanner(query);
  for (;;) {
    if (at_end()) return false;
    const std::size_t limit = fast_limit();
    const char* const base = buffer_.get();
    std::size_t length = 0;
    switch (scanner.scan(base + buffer_pos_, base + limit, length)) {
      case RideScan::no_match:
        buffer_pos_ += length;
        break;
      case RideScan::match:
        read_record(record);
        return true;
      case RideScan::unsure:
        read_record(record);
        if (query.matches(record)) return true;
        break;
    }
  }
}

void RideFile::hold_lock() {
  if (!file_) fatal_error(ErrorCode::BadFileNameOrNumber);
  if (mode_ != OpenMode::append) fatal_error(ErrorCode::BadFileMode);
  append_.hold_lock();
}

void RideFile::release_lock() {
  if (file_) append_.release_lock();
}

void RideFile::expect_appendable() {
  if (!file_) fatal_error(ErrorCode::BadFileNameOrNumber);
  if (mode_ != OpenMode::append) fatal_error(ErrorCode::BadFileMode);
  append_.expect_appendable(buffer_.get(), kBufferSize);
}

void RideFile::write_record(const RideRecord& record) {
  if (!file_) fatal_error(ErrorCode::BadFileNameOrNumber);
  if (mode_ != OpenMode::append) fatal_error(ErrorCode::BadFileMode);
  std::string line;
  line.reserve(record.date.size() + record.comments.size() + 80);
  append_record_line(line, record);
  append_.write_line(line, buffer_.get(), kBufferSize);
}

}  // namespace velotrak
