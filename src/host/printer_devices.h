#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error_code.h"
#include "devices/printer_device.h"
#include "host/unique_fd.h"

namespace velotrak {

// The message for an errno reported by the printer: absent device, out of
// paper, not ready, the spooler gone, anything else.
ErrorCode printer_error_code(int error_number);

// A device or file path, opened for appending (created when missing). With
// device_only (the parallel port) the path must already be a character
// device: a missing port is not created as a file, and anything else there
// is no printer.
class FilePrinterDevice : public PrinterDevice {
 public:
  // A write that makes no progress for `time_limit` is "Device timeout".
  explicit FilePrinterDevice(std::string path, bool device_only = false,
                             std::chrono::milliseconds time_limit = std::chrono::seconds(30));
  ~FilePrinterDevice() override;
  void open() override;
  void write(std::string_view bytes) override;
  void close() override;

 private:
  std::string path_;
  bool device_only_ = false;
  std::chrono::milliseconds time_limit_;
  UniqueFd fd_;
};

// A pipe into a spooler command, run as /bin/sh -c <command> with the pipe
// as its standard input. The spooler's own output is discarded so that it
// cannot write over the screen; its exit status tells whether it took the
// job. A spooler that takes no data for `time_limit` counts as not ready.
class PipePrinterDevice : public PrinterDevice {
 public:
  explicit PipePrinterDevice(std::string command,
                             std::chrono::milliseconds time_limit = std::chrono::seconds(30));
  ~PipePrinterDevice() override;
  void open() override;
  void write(std::string_view bytes) override;
  void close() override;

 private:
  std::string command_;
  std::chrono::milliseconds time_limit_;
  // Waits for the spooler to end; its wait status, or nothing when it had
  // to be stopped (or was reaped elsewhere).
  std::optional<int> reap();

  int fd_ = -1;
  pid_t child_ = -1;
  bool failed_ = false;  // a write failed: the job is broken
};

// The device named by the environment: VELOTRAK_PRINTER holds a path or
// "|command"; unset (or empty), the parallel port /dev/lp0.
std::unique_ptr<PrinterDevice> printer_device_from_environment();

}  // namespace velotrak
