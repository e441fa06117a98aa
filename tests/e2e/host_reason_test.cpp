// After a report caused by a host error, once the terminal is given back,
// one more line on standard error names the file or device and the host's
// reason; the report itself stays as it is. A report without a host cause
// has no such line.

#include <filesystem>
#include <regex>

#include "harness/velotrak_screens.h"

namespace velotrak::e2e {
namespace {

struct HostCause {
  const char* name;
  std::string keys;  // after the title key
  void (*prepare)(const ScratchDir& dir, Environment& env);
  std::string report;  // the report's message
  std::string reason;  // the line on standard error, "" for none
};

void PrintTo(const HostCause& c, std::ostream* os) { *os << c.name; }

void data_file_is_a_directory(const ScratchDir& dir, Environment&) {
  std::filesystem::create_directory(dir / "RideInfo.dat");
}
void printer_in_a_missing_directory(const ScratchDir& dir, Environment& env) {
  dir.write_file("RideInfo.dat", "");
  env.set("VELOTRAK_PRINTER", "/nonexistent-velotrak/lpt1");
}
void interpreter_missing(const ScratchDir& dir, Environment& env) {
  dir.write_file("RideInfo.dat", "");
  env.set("COMSPEC", "/nonexistent-velotrak/sh");
}
void spooler_refuses_the_job(const ScratchDir& dir, Environment& env) {
  dir.write_file("RideInfo.dat", "");
  env.set("VELOTRAK_PRINTER",
          "|cat > /dev/null; echo 'lp: The printer or class does not exist.' >&2; exit 1");
}
void ride_cut_short(const ScratchDir& dir, Environment&) {
  dir.write_file("RideInfo.dat", "\"d\",1,2\r\n");
}

void two_logs_joined(const ScratchDir& dir, Environment&) {
  const std::string ride = "\"6-12-91\",25.5,1234.5,20.25,13.5,1.5,\"Sunny\"\r\n";
  dir.write_file("RideInfo.dat", ride + "\x1a" + ride + "\x1a");
}

class ReportWithHostCause : public ::testing::TestWithParam<HostCause> {};

TEST_P(ReportWithHostCause, IsFollowedByTheHostsReasonOnStandardError) {
  const HostCause& c = GetParam();
  ScratchDir dir;
  Environment env;
  env.set("TZ", "UTC");
  c.prepare(dir, env);
  const HeadlessResult result = run_headless(dir, "x" + c.keys, env);
  ASSERT_TRUE(result.status) << "timed out";
  EXPECT_EQ(*result.status, ExitStatus::exit_code(1));
  const std::regex report("\n" + c.report +
                          " in line No line number in module VELODATA at address "
                          "[0-9A-F]{4}:[0-9A-F]{4}\n");
  EXPECT_TRUE(std::regex_search(result.out, report)) << result.out;
  EXPECT_EQ(result.err, c.reason.empty() ? "" : c.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ReportWithHostCause,
    ::testing::Values(
        HostCause{"DataFileIsADirectory", "q", data_file_is_a_directory, "Path/File access error",
                  "velotrak: RideInfo.dat: Is a directory"},
        HostCause{"PrinterInAMissingDirectory", "pp\rq", printer_in_a_missing_directory,
                  "Device unavailable",
                  "velotrak: printer /nonexistent-velotrak/lpt1: No such file or directory"},
        HostCause{"InterpreterMissing", "e", interpreter_missing, "Illegal function call",
                  "velotrak: command interpreter /nonexistent-velotrak/sh: No such file or "
                  "directory"},
        HostCause{"SpoolerRefusesTheJob", "pp\rq", spooler_refuses_the_job, "Device fault",
                  "velotrak: printer |cat > /dev/null; echo 'lp: The printer or class does not "
                  "exist.' >&2; exit 1: exit status 1: lp: The printer or class does not exist."},
        // A refuses before the ride is typed: rides after the end mark
        // would be written over.
        HostCause{"RidesAfterTheEndMark", "a6-12-91\r", two_logs_joined, "Path/File access error",
                  "velotrak: RideInfo.dat: line 2: an end-of-data mark (0x1A): the 1 ride after "
                  "it is not read; nothing added (velotrak edit joins them)"},
        HostCause{"NoHostCause", "vq", ride_cut_short, "Input past end of file", ""}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace velotrak::e2e
