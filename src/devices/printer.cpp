#include "devices/printer.h"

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
  print_item(display_form(value), end_line);
}

void Printer::print_item(std::string_view item, bool end_line) {
  // Fit rule: an item that does not fit in the rest of the line, or one of
  // 256 bytes or more, starts a new line unless the head is at its start.
  const std::size_t length = item.size();
  if ((length > static_cast<std::size_t>(kWidth - column_) || length >= 256) && column_ != 0) {
    send_line_end();
  }
  for (char c : item) send_byte(static_cast<std::uint8_t>(c));
  // A print statement ends with its line end: the whole line then goes to
  // the device in one write, so a failure is reported after the lines
  // before it have reached the device.
  if (end_line) {
    send_line_end();
    flush();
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
  // Cleared before the write, so that a failing write is not tried again by
  // the close at the end of the run.
  const std::string bytes = std::exchange(pending_, std::string());
  device_->write(bytes);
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
