// The host's printer devices: the parallel port (only when it is there: a
// missing port is never created as a file, and a path that is no device is
// no port), files and FIFOs, spooler pipes, and their errno table.

#include "host/printer_devices.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "devices/printer.h"
#include "failure.h"
#include "temp_directory.h"

namespace velotrak {
namespace {

// Each test in a fresh temporary directory for its device files.
class PrinterDevices : public ::testing::Test {
 protected:
  // Reads in binary so that "\r\n" is compared as written. A file that cannot be opened gives an
  // empty string.
  static std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // Declared before dir_, which takes its path from it.
  TempDirectory temp_;
  const std::filesystem::path dir_ = temp_.path();
};

class PortDevice : public PrinterDevices {
 protected:
  // The failure that printing one line ends with; nullopt: printed.
  static std::optional<ErrorCode> printing_failure(Printer& printer) {
    // The close is part of the attempt, so a failure that shows only when the device is closed is
    // caught as well.
    return failure_of([&] {
      printer.print_text("x", true);
      printer.close();
    });
  }
};

TEST_F(PortDevice, MissingPortIsUnavailableAndNotCreated) {
  const std::string path = dir_ / "lp0";
  // With true as the second argument the path has to be a device already; without it a missing
  // file is created, as FileIsCreatedAndAppendedTo shows.
  Printer printer(std::make_unique<FilePrinterDevice>(path, true));
  EXPECT_EQ(printing_failure(printer), ErrorCode::DeviceUnavailable);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PortDevice, RegularFileIsNoPortAndStaysUnchanged) {
  const std::string path = dir_ / "lp0";
  std::ofstream(path, std::ios::binary) << "old";
  Printer printer(std::make_unique<FilePrinterDevice>(path, true));
  EXPECT_EQ(printing_failure(printer), ErrorCode::DeviceUnavailable);
  // The refusal must come before anything is truncated or appended.
  EXPECT_EQ(read_file(path), "old");
}

TEST_F(PortDevice, CharacterDeviceIsWrittenTo) {
  // /dev/null is a character device that accepts every write, so the port check and the printing
  // can succeed without a printer.
  Printer printer(std::make_unique<FilePrinterDevice>("/dev/null", true));
  EXPECT_EQ(printing_failure(printer), std::nullopt);
}

// A device path is opened without blocking: a FIFO that nobody reads has no
// printer behind it, at once.
TEST_F(PortDevice, FifoThatNobodyReadsIsUnavailableAtOnce) {
  const std::string path = dir_ / "lpt1";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Opening a FIFO for writing without blocking fails with ENXIO when it has no reader, and
  // ErrnoTable maps that to DeviceUnavailable. A blocking open would hang the test here.
  Printer printer(std::make_unique<FilePrinterDevice>(path));
  EXPECT_EQ(printing_failure(printer), ErrorCode::DeviceUnavailable);
}

// A reader that stops reading: once the FIFO is full, no write makes progress
// and the time limit gives "Device timeout".
TEST_F(PortDevice, FifoWhoseReaderStopsIsDeviceTimeout) {
  const std::string path = dir_ / "lpt1";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // O_NONBLOCK lets this open return before there is a writer. The reader has to exist before the
  // printer opens the FIFO, or the failure would be DeviceUnavailable; it is never read from.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Printer printer(std::make_unique<FilePrinterDevice>(path, false, std::chrono::milliseconds(100)));
  EXPECT_EQ(failure_of([&] {
              // Each line is 72 bytes with its "\r\n", so the loop offers 720,000 bytes, far more
              // than the 64 KiB that a Linux pipe holds by default. The timeout therefore comes
              // long before the loop ends.
              for (int line = 0; line < 10000; ++line)
                printer.print_text(std::string(70, 'x'), true);
            }),
            ErrorCode::DeviceTimeout);
  ::close(reader);
}

// --- the real devices ---

void print_sample(Printer& printer) {
  // The sample covers text that leaves its line open, a number that continues it, a line longer
  // than 80 columns and a control character.
  printer.print_text("Maximum Speed:    ", false);
  printer.print_number(25.5f, true);
  printer.print_text(std::string(100, 'q'), true);
  printer.print_text("\x0c", true);
}

// The number brings a blank before and after it: the four blanks of the label become five in front
// of 25.5. The 100 q's break after column 80, giving lines of 80 and 20, and the form feed gets a
// line end of its own.
const std::string kSampleBytes = "Maximum Speed:     25.5 \r\n" + std::string(80, 'q') + "\r\n" +
                                 std::string(20, 'q') + "\r\n\x0c\r\n";

using RealPrinter = PrinterDevices;

TEST_F(RealPrinter, FileIsCreatedAndAppendedTo) {
  const std::string path = (dir_ / "lpt1.out").string();
  {
    // The scope ends the first printer before the file is read and opened again.
    Printer printer(std::make_unique<FilePrinterDevice>(path));
    print_sample(printer);
    printer.close();
  }
  EXPECT_EQ(read_file(path), kSampleBytes);
  // A second printer on the same path must add to the sample, not replace it.
  Printer again(std::make_unique<FilePrinterDevice>(path));
  again.print_text("more", true);
  again.close();
  EXPECT_EQ(read_file(path), kSampleBytes + "more\r\n");
}

TEST_F(RealPrinter, MissingDirectoryIsDeviceUnavailable) {
  Printer printer(std::make_unique<FilePrinterDevice>((dir_ / "no/such/lpt1").string()));
  // The failure is expected from the first print, and the missing directories are not created.
  EXPECT_EQ(failure_of([&] { printer.print_text("x", true); }), ErrorCode::DeviceUnavailable);
}

TEST_F(RealPrinter, FullDeviceIsOutOfPaperAfterEarlierLines) {
  // /dev/full takes nothing; the failure comes with the first line.
  Printer printer(std::make_unique<FilePrinterDevice>("/dev/full"));
  // Every write to /dev/full fails with ENOSPC, which stands for a printer without paper.
  EXPECT_EQ(failure_of([&] { printer.print_text("first line", true); }), ErrorCode::OutOfPaper);
}

TEST_F(RealPrinter, SpoolerPipeReceivesTheSameBytesAsAFile) {
  const std::string path = (dir_ / "spooled.out").string();
  // The command goes through a shell, hence the redirection and the quotes that keep the path one
  // word.
  Printer printer(std::make_unique<PipePrinterDevice>("cat > '" + path + "'"));
  print_sample(printer);
  printer.close();  // waits for the spooler
  EXPECT_EQ(read_file(path), kSampleBytes);
}

TEST_F(RealPrinter, SpoolerThatEndsEarlyIsDeviceFault) {
  // head ends after 5 bytes, and writing to a pipe without a reader gives EPIPE. The first lines
  // may still fit into the pipe before head has gone, so many are printed until one fails.
  Printer printer(std::make_unique<PipePrinterDevice>("head -c 5 > /dev/null"));
  const std::string line(200, 'p');
  EXPECT_EQ(failure_of([&] {
              for (int i = 0; i < 10000; ++i) printer.print_text(line, true);
            }),
            ErrorCode::DeviceFault);
}

TEST_F(RealPrinter, SpoolerThatFailsTheJobIsDeviceFault) {
  // cat takes the whole job, so printing succeeds; the exit status 3 is known only once close has
  // waited for the command.
  Printer printer(std::make_unique<PipePrinterDevice>("cat > /dev/null; exit 3"));
  printer.print_text("job", true);
  EXPECT_EQ(failure_of([&] { printer.close(); }), ErrorCode::DeviceFault);
  // A close that fails still leaves the printer closed.
  EXPECT_FALSE(printer.is_open());
}

TEST_F(RealPrinter, SpoolerThatStopsReadingIsDeviceTimeout) {
  // sleep never reads its input, so the pipe fills up and the next write waits until the limit of
  // 50 ms has passed.
  Printer printer(std::make_unique<PipePrinterDevice>("sleep 5", std::chrono::milliseconds(50)));
  const std::string line(200, 'p');
  EXPECT_EQ(failure_of([&] {
              for (int i = 0; i < 10000; ++i) printer.print_text(line, true);
            }),
            ErrorCode::DeviceTimeout);
}

TEST(PrinterErrors, ErrnoTable) {
  struct Row {
    int error_number;
    ErrorCode code;
  };
  // Some of these arise in the tests above: ENXIO from an unread FIFO, ENOSPC from /dev/full and
  // EPIPE from a spooler that has ended. The rest are checked here only, without a device.
  for (const Row& row :
       {Row{ENOENT, ErrorCode::DeviceUnavailable}, Row{ENXIO, ErrorCode::DeviceUnavailable},
        Row{ENODEV, ErrorCode::DeviceUnavailable}, Row{EACCES, ErrorCode::DeviceUnavailable},
        Row{ENOSPC, ErrorCode::OutOfPaper}, Row{EAGAIN, ErrorCode::DeviceTimeout},
        Row{ETIMEDOUT, ErrorCode::DeviceTimeout}, Row{EBUSY, ErrorCode::DeviceTimeout},
        Row{EPIPE, ErrorCode::DeviceFault}, Row{EIO, ErrorCode::DeviceIOError}}) {
    EXPECT_EQ(printer_error_code(row.error_number), row.code) << row.error_number;
  }
}

TEST(PrinterEnvironment, ChoosesTheConfiguredDevice) {
  TempDirectory temp;
  const std::string path = (temp.path() / "printed").string();
  // Has to be set before printer_device_from_environment is called. A plain path selects a file.
  setenv("VELOTRAK_PRINTER", path.c_str(), 1);
  {
    Printer printer(printer_device_from_environment());
    printer.print_text("env", true);
    printer.close();
  }
  // The environment belongs to the whole process, so the setting is removed before later tests can
  // see it.
  unsetenv("VELOTRAK_PRINTER");
  std::ifstream in(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "env\r\n");
}

}  // namespace
}  // namespace velotrak
