/*
 * Builds the one-line text of a fatal error: the message for its code, fixed wording, then the two
 * numbers of its location in hex, joined by a colon.
 */
#include "devices/run_time_error.h"

#include <cstdint>
#include <string>

namespace velotrak {

namespace {

// Four upper-case hex digits.
void append_hex4(std::string& out, std::uint16_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  // Highest four bits first, leading zeros kept: 0x42 gives 0, 0, 4, 2.
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string fatal_report_text(const FatalError& error) {
  std::string address;
  append_hex4(address, error.where().module);
  address += ':';
  append_hex4(address, error.where().line);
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
