#pragma once

#include <optional>
#include <variant>

#include "tools/command_host.h"
#include "tools/command_line.h"
#include "tools/reports/ride_set.h"
#include "tools/rider_settings.h"

namespace velotrak {

// velotrak progress [--years N] [--goal DISTANCE] [--tag NAME]... [--no-tag NAME]... [FILE]...
extern const CommandEntry kProgressCommand;

// The most years that progress draws, each in a colour and glyph of its own.
inline constexpr int kMostProgressYears = 6;

struct ProgressOptions {
  RideSelection selection;
  RiderSettings settings;  // with --goal as the goal
  int years = kMostProgressYears;
};

std::variant<ProgressOptions, UsageError> progress_options(const CommandLine& line,
                                                           const RiderSettings& settings);

// The chart of the year's distance day by day on standard output. Returns
// 0, or 1 after a failure.
int run_progress(const ProgressOptions& options, CommandHost& host);

}  // namespace velotrak
