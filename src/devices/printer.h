#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/number_text.h"
#include "devices/printer_device.h"

namespace velotrak {

// The one printer channel. It keeps its own column, starts a new line by
// itself after 80 printed characters, moves an item that does not fit in the
// rest of the line to a new line, and ends every line with 13 10. The device
// is opened by the first byte sent and stays open until close() at the end
// of the run. Each call hands all of its bytes to the device before it
// returns. Failures end the program through fatal_error.
class Printer {
 public:
  static constexpr int kWidth = 80;

  // The device is opened by the first byte sent.
  explicit Printer(std::unique_ptr<PrinterDevice> device);
  ~Printer();  // closes quietly; the end of the run calls close() itself
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  void print_text(std::string_view text, bool end_line);
  void print_number(Single value, bool end_line);
  // The last line of a printout has been sent: the device may finish its
  // job (a spooler then prints it). The channel stays open, with its column
  // and last-CR state, for the next printout.
  void end_printout();
  // Closes the device if it was opened; sends nothing. Reports a failure of
  // the device to take the job (after the channel is marked closed).
  void close();

  bool is_open() const { return open_; }
  int column() const { return column_; }

 private:
  void print_item(std::string_view item, bool end_line);
  void send_bytes(std::string_view bytes);
  void send_byte(std::uint8_t byte);
  void send_line_end();
  void flush();

  std::unique_ptr<PrinterDevice> device_;
  // The bytes of the current line, written before the call that ends it
  // returns; its storage is reused line after line.
  std::string pending_;
  bool open_ = false;
  int column_ = 0;
  bool last_cr_ = false;
};

}  // namespace velotrak
