// The parallel port stands for the printer only when it is there: a missing
// port is never created as a file, and a path that is no device is no port.

#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
}  // namespace velotrak
