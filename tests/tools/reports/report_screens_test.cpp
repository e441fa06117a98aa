// The charts of progress and calendar as a person sees them: exact screens
// kept as files under expected/ (VELOTRAK_RENEW=1 renews them: see
// tests/expected_file.h).
#include <gtest/gtest.h>

#include "expected_file.h"
#include "tools/reports/calendar_command.h"
#include "tools/reports/generated_log.h"
#include "tools/reports/progress_command.h"
#include "tools/reports/run_command_line.h"

namespace velotrak {
namespace {

// About a ride every other day, of 1 to 40 km, from 2021 to 15 July 2026,
// none in 2023.
MemoryCommandHost sample_log() {
  std::vector<MadeRide> rides = generated_rides(2021, 2026, {2023}, 11);
  for (MadeRide& ride : rides) ride.distance_tenths = ride.distance_tenths % 400 + 10;
  MemoryCommandHost host;
  host.date = {2026, 7, 15};
  std::erase_if(rides, [&](const MadeRide& ride) { return ride.date > host.date; });
  host.memory.files["RideInfo.dat"] = log_text(rides);
  std::vector<MadeRide> old = generated_rides(2012, 2012, {}, 3);
  for (MadeRide& ride : old) ride.distance_tenths = ride.distance_tenths % 900 + 10;
  host.memory.files["OLD.DAT"] = log_text(old);
  return host;
}

// How the terminal is: its size (0: not a terminal), the locale, and the
// environment.
struct Terminal {
  int columns;
  int rows;
  bool utf8;
  std::vector<std::pair<std::string, std::string>> environment;
};

MemoryCommandHost on(const Terminal& terminal) {
  MemoryCommandHost host = sample_log();
  host.columns = terminal.columns;
  host.rows = terminal.rows;
  host.utf8 = terminal.utf8;
  host.settings["TERM"] = "xterm-256color";
  for (const auto& [name, value] : terminal.environment) host.settings[name] = value;
  return host;
}

// The lines of a screen without colour: how many, and the widest in
// characters.
std::pair<std::size_t, std::size_t> lines_and_width(const std::string& screen) {
  std::size_t lines = 0, widest = 0, begin = 0;
  for (std::size_t end; (end = screen.find('\n', begin)) != std::string::npos; begin = end + 1) {
    std::size_t columns = 0;
    for (std::size_t i = begin; i < end; ++i) {
      if ((static_cast<unsigned char>(screen[i]) & 0xC0) != 0x80) ++columns;
    }
    widest = std::max(widest, columns);
    ++lines;
  }
  return {lines, widest};
}

struct Screen {
  const char* file;
  Terminal terminal;
  std::vector<std::string_view> args;
};

TEST(ReportScreens, Progress) {
  // clang-format off
  const Screen screens[] = {
      {"progress_80x24_utf8_colour.txt", {80, 24, true, {}}, {"--goal", "8000"}},
      {"progress_80x24_utf8_no_colour.txt", {80, 24, true, {{"NO_COLOR", "1"}}}, {"--goal", "8000"}},
      {"progress_80x24_ascii_colour.txt", {80, 24, false, {}}, {"--goal", "8000"}},
      {"progress_80x24_ascii_no_colour.txt", {80, 24, false, {{"NO_COLOR", "1"}}}, {}},
      {"progress_80x24_linux_console.txt", {80, 24, true, {{"TERM", "linux"}}}, {"--years", "3"}},
      {"progress_120x40_utf8_colour.txt", {120, 40, true, {{"VELOTRAK_GOAL", "4000 mi"}}}, {}},
      {"progress_120x40_utf8_no_colour.txt", {120, 40, true, {{"NO_COLOR", "1"}}}, {"--goal", "8000"}},
      {"progress_120x40_ascii_no_colour.txt", {120, 40, false, {{"NO_COLOR", "1"}}}, {"--goal", "8000"}},
      // Not a terminal: the size from COLUMNS and LINES, no colour.
      {"progress_pipe_100x30.txt", {0, 0, true, {{"COLUMNS", "100"}, {"LINES", "30"}}}, {}},
  };
  // clang-format on
  for (const Screen& screen : screens) {
    MemoryCommandHost host = on(screen.terminal);
    std::vector<std::string_view> args{"progress"};
    args.insert(args.end(), screen.args.begin(), screen.args.end());
    EXPECT_EQ((run_command_line<progress_options, run_progress>(host, args)), 0) << host.errors;
    EXPECT_TRUE(testing::matches_expected_file(
        host.output, std::string("tools/reports/expected/") + screen.file));
    if (host.output.find('\x1b') != std::string::npos) continue;
    // The whole terminal but the prompt's row.
    const int columns = screen.terminal.columns > 0 ? screen.terminal.columns : 100;
    const int rows = screen.terminal.rows > 0 ? screen.terminal.rows : 30;
    EXPECT_EQ(lines_and_width(host.output),
              std::make_pair(static_cast<std::size_t>(rows - 1), static_cast<std::size_t>(columns)))
        << screen.file;
  }
}

TEST(ReportScreens, Calendar) {
  // clang-format off
  const Screen screens[] = {
      {"calendar_utf8_colour.txt", {80, 24, true, {}}, {}},
      {"calendar_utf8_no_colour.txt", {80, 24, true, {{"NO_COLOR", "1"}}}, {"--year", "2025"}},
      {"calendar_ascii_sunday.txt", {80, 24, false, {{"VELOTRAK_WEEK_START", "sunday"}}}, {}},
      // A leap year that starts on a Sunday: with Monday first, its 31
      // December is the Monday of a 54th column. Two files; not a terminal.
      {"calendar_2012_two_files.txt", {0, 0, true, {}}, {"--year", "2012", "RideInfo.dat", "OLD.DAT"}},
  };
  // clang-format on
  for (const Screen& screen : screens) {
    MemoryCommandHost host = on(screen.terminal);
    std::vector<std::string_view> args{"calendar"};
    args.insert(args.end(), screen.args.begin(), screen.args.end());
    EXPECT_EQ((run_command_line<calendar_options, run_calendar>(host, args)), 0) << host.errors;
    EXPECT_TRUE(testing::matches_expected_file(
        host.output, std::string("tools/reports/expected/") + screen.file));
    if (host.output.find('\x1b') == std::string::npos) {
      EXPECT_LE(lines_and_width(host.output).second, 80u) << screen.file;
    }
  }
}

}  // namespace
}  // namespace velotrak
