#include "devices/run_time_error.h"

#include <cstdio>

namespace velotrak {

std::string fatal_report_text(const FatalError& error) {
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", error.where().module, error.where().line);
  std::string text(error_message(error.code()));
  text += " in ";
  text += "line ";
  text += "No line number in ";
  text += "module ";
  text += "VELODATA";
  text += " at address ";
  text += address;
  return text;
}

}  // namespace velotrak
