#pragma once

#include <string_view>

namespace velotrak {

// Where the bytes of the printer channel go (host/printer_devices.h has the
// real ones). open() is called once, before the first write; write() hands
// every byte to the device before it returns (or ends the program after the
// bytes that did get through); end_job() follows the last line of each
// printout (a spooler prints it as one job then); close() is called once at
// the end of the run. Every failure ends the program through fatal_error
// with the printer's message.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual void open() = 0;
  virtual void write(std::string_view bytes) = 0;
  virtual void end_job() {}
  virtual void close() = 0;
};

}  // namespace velotrak
