#pragma once

#include <string>

#include "base/fatal_error.h"

namespace velotrak {

// The report line of a fatal error without its surrounding line ends, for
// example
// "Disk full in line No line number in module VELODATA at address 3A1F:0042".
std::string fatal_report_text(const FatalError& error);

}  // namespace velotrak
