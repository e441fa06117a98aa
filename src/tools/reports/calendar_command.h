#pragma once

#include <variant>

#include "tools/command_host.h"
#include "tools/command_line.h"
#include "tools/reports/ride_set.h"
#include "tools/rider_settings.h"

namespace velotrak {

// velotrak calendar [--year YYYY] [--tag NAME]... [--no-tag NAME]... [FILE]...
extern const CommandEntry kCalendarCommand;

struct CalendarOptions {
  RideSelection selection;  // all dates: the week streak may begin in a year before
  RiderSettings settings;
  int year = 0;  // 0: the current year
};

std::variant<CalendarOptions, UsageError> calendar_options(const CommandLine& line,
                                                           const RiderSettings& settings);

// The year's calendar on standard output. Returns 0, or 1 after a failure.
int run_calendar(const CalendarOptions& options, CommandHost& host);

}  // namespace velotrak
