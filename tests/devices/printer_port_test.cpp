// The parallel port stands for the printer only when it is there: a missing
// port is never created as a file, and a path that is no device is no port.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "devices/printer.h"
#include "devices/run_time_error.h"
#include "temp_directory.h"

namespace velotrak {
namespace {

class PortDevice : public ::testing::Test {
 protected:

  static std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // The message of the failure that printing one line ends with; none: OK.
  static std::string failure_of(Printer& printer) {
    try {
      printer.print_text("x", true);
      printer.close();
    } catch (const FatalError& error) {
      return std::string(error_message(error.code()));
    }
    return "none";
  }

  TempDirectory temp_;
  const std::filesystem::path dir_ = temp_.path();
};

TEST_F(PortDevice, MissingPortIsUnavailableAndNotCreated) {
  const std::string path = dir_ / "lp0";
  Printer printer(std::make_unique<FilePrinterDevice>(path, true));
  EXPECT_EQ(failure_of(printer), "Device unavailable");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PortDevice, RegularFileIsNoPortAndStaysUnchanged) {
  const std::string path = dir_ / "lp0";
  std::ofstream(path, std::ios::binary) << "old";
  Printer printer(std::make_unique<FilePrinterDevice>(path, true));
  EXPECT_EQ(failure_of(printer), "Device unavailable");
  EXPECT_EQ(read_file(path), "old");
}

TEST_F(PortDevice, CharacterDeviceIsWrittenTo) {
  Printer printer(std::make_unique<FilePrinterDevice>("/dev/null", true));
  EXPECT_EQ(failure_of(printer), "none");
}

// A device path is opened without blocking: a FIFO that nobody reads has no
// printer behind it, at once.
TEST_F(PortDevice, FifoThatNobodyReadsIsUnavailableAtOnce) {
  const std::string path = dir_ / "lpt1";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  Printer printer(std::make_unique<FilePrinterDevice>(path));
  EXPECT_EQ(failure_of(printer), "Device unavailable");
}

// A reader that stops reading: once the FIFO is full, no write makes progress
// and the time limit gives "Device timeout".
TEST_F(PortDevice, FifoWhoseReaderStopsIsDeviceTimeout) {
  const std::string path = dir_ / "lpt1";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Printer printer(std::make_unique<FilePrinterDevice>(path, false, std::chrono::milliseconds(100)));
  std::string message = "none";
  try {
    for (int line = 0; line < 10000; ++line) printer.print_text(std::string(70, 'x'), true);
  } catch (const FatalError& error) {
    message = error_message(error.code());
  }
  EXPECT_EQ(message, "Device timeout");
  ::close(reader);
}

}  // namespace
}  // namespace velotrak
