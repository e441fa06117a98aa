#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error_code.h"
#include "devices/printer_device.h"
#include "host/child_process.h"
#include "host/unique_fd.h"

namespace velotrak {

// The message for an errno reported by the printer: absent device, out of
// paper, not ready, the spooler gone, anything else.
ErrorCode printer_error_code(int error_number);

// A device or file path, opened for appending (created when missing) and
// without blocking, so that a FIFO nobody reads or a port without a printer
// fails at once. With device_only (the parallel port) the path must already
// be a character device: a missing port is not created as a file, and
// anything else there is no printer. A write that makes no progress for
// `time_limit` is "Device timeout".
class FilePrinterDevice : public PrinterDevice {
 public:
  explicit FilePrinterDevice(std::string path, bool device_only = false,
                             std::chrono::milliseconds time_limit = std::chrono::seconds(30));
  void open() override;
  void write(std::string_view bytes) override;
  void close() override;

 private:
  std::string path_;
  bool device_only_ = false;
  std::chrono::milliseconds time_limit_;
  UniqueFd fd_;
  bool wait_first_ = false;  // a FIFO or device: wait for room before each write
};

// A pipe into a spooler command, run as /bin/sh -c <command> (a child of
// host/child_process.h in a process group of its own) with the pipe as its
// standard input. Each printout is one job, as lp expects: when the
// printout ends, the pipe is closed and the command waited for, and a
// non-zero exit or death by a signal is "Device fault" at once, with the
// last 4 KiB of the spooler's standard error in the host's reason. The next
// byte starts the command again. The spooler's standard output is
// discarded, so that it cannot write over the screen. A spooler that takes
// no data for `time_limit` counts as not ready. A break or an end request
// while a job is waited for ends the spooler with the program.
class PipePrinterDevice : public PrinterDevice {
 public:
  explicit PipePrinterDevice(std::string command,
                             std::chrono::milliseconds time_limit = std::chrono::seconds(30));
  void open() override;
  void write(std::string_view bytes) override;
  void end_job() override;
  void close() override;

 private:
  void start_job();
  // "printer |command: exit status 1: <its last standard error>".
  std::string job_failure(const ChildStatus& status) const;

  std::string command_;
  std::chrono::milliseconds time_limit_;
  ChildProcess spooler_;
  bool failed_ = false;  // a write failed: the job is broken
};

// The device named by the environment: VELOTRAK_PRINTER holds a path or
// "|command"; unset (or empty), the parallel port /dev/lp0.
std::unique_ptr<PrinterDevice> printer_device_from_environment();

}  // namespace velotrak
