/*
 * Judges a line by letting the program's own ride reader consume its bytes and putting the outcome
 * into words.
 */
#include "tools/logbook/line_rule.h"

#include "base/fatal_error.h"
#include "data/plain_ride_reader.h"

namespace velotrak {

std::optional<std::string> damage_of_line(std::string_view bytes, RideRecord& ride) {
  if (bytes.empty()) return "an empty line";
  MemoryRideBytes source(bytes);
  PlainRideReader reader(source);
  try {
    reader.read_record(ride);
    if (!reader.at_end()) return "more than the 7 fields of a ride";
  } catch (const FatalError& error) {
    // Bytes that run out inside a ride mean missing fields; other codes keep their own message.
    if (error.code() == ErrorCode::InputPastEndOfFile) return "fewer than the 7 fields of a ride";
    return std::string(error_message(error.code()));
  }
  return std::nullopt;
}

}  // namespace velotrak
