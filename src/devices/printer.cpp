#include "devices/printer.h"

#include <cstddef>
#include <utility>

#include "base/fatal_error.h"

namespace velotrak {

Printer::Printer(std::unique_ptr<PrinterDevice> device) : device_(std::move(device)) {}

Printer::~Printer() {
  try {
    close();
  } catch (...) {
    // A destructor cannot report; the end sequence closes the channel first.
  }
}

void Printer::print_text(std::string_view text, bool end_line) { print_item(text, end_line); }

void Printer::print_number(Single value, bool end_line) {
  print_item(DisplayForm(value).view(), end_line);
}

void Printer::print_item(std::string_view item, bool end_line) {
  // Fit rule: an item that does not fit in the rest of the line, or one of
  // 256 bytes or more, starts a new line unless the head is at its start.
  const std::size_t length = item.size();
  if ((length > static_cast<std::size_t>(kWidth - column_) || length >= 256) && column_ != 0) {
    send_line_end();
  }
  send_bytes(item);
  // A print statement ends with its line end: the whole line then goes to
  // the device in one write, so a failure is reported after the lines
  // before it have reached the device.
  if (end_line) {
    send_line_end();
    flush();
  }
}

// The bytes of an item: a run of printed characters goes into the line as
// one block, up to the end of the printer's line; the other bytes go one
// by one through send_byte.
void Printer::send_bytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto first = static_cast<std::uint8_t>(bytes.front());
    if (first < 32 || !open_) {
      send_byte(first);
      bytes.remove_prefix(1);
      continue;
    }
    // The column is below the width here: reaching it starts a new line.
    const auto room = static_cast<std::size_t>(kWidth - column_);
    std::size_t run = 0;
    while (run < bytes.size() && run < room && static_cast<std::uint8_t>(bytes[run]) >= 32) ++run;
    pending_.append(bytes.data(), run);
    column_ += static_cast<int>(run);
    last_cr_ = false;
    bytes.remove_prefix(run);
    if (column_ >= kWidth) send_byte(13);
  }
}

// The byte output rule. The column counts printed characters only; every 13
// goes out as 13 10, and a 10 right after it is not sent a second time.
void Printer::send_byte(std::uint8_t byte) {
  if (!open_) {
    device_->open();
    open_ = true;
  }
  if (byte >= 32) {
    ++column_;
  } else if (byte == 13) {
    column_ = 0;
  } else if (byte == 8 && column_ > 0) {
    --column_;
  }
  if (byte == 10 && last_cr_) {
    last_cr_ = false;
    return;
  }
  pending_.push_back(static_cast<char>(byte));
  if (byte == 13) {
    pending_.push_back('\n');
    last_cr_ = true;
  } else {
    last_cr_ = false;
  }
  if (byte >= 32 && column_ >= kWidth) send_byte(13);
}

void Printer::send_line_end() {
  send_byte(13);
  send_byte(10);
}

void Printer::flush() {
  if (pending_.empty()) return;
  // Cleared also when the write fails, so that it is not tried again by the
  // close at the end of the run; the storage is kept for the next line.
  struct Clear {
    std::string& bytes;
    ~Clear() { bytes.clear(); }
  } clear{pending_};
  device_->write(pending_);
}

void Printer::end_printout() {
  if (!open_) return;
  flush();
  device_->end_job();
}

void Printer::close() {
  if (!open_) return;
  // Items of an unfinished statement still reach the device.
  flush();
  open_ = false;
  column_ = 0;
  last_cr_ = false;
  device_->close();
}

}  // namespace velotrak
