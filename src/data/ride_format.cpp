/*
 * Turns a ride into its stored line by walking kRideFields and appending each field to the
 * caller's string, which is never cleared here.
 */
#include "data/ride_format.h"

namespace velotrak {

namespace {

void append_text(std::string& line, const std::string& text) {
  line += kQuote;
  for (const char c : text) {
    if (c == kQuote) {
      // One byte replaces one byte, so the stored text keeps its length.
      line += '\'';
    } else if (c == kEndOfData) {
      line += ' ';
    } else {
      line += c;
    }
  }
  line += kQuote;
}

// The file form: the number text without its leading blank.
void append_number(std::string& line, Single value) {
  char text[kNumberTextMax];
  const std::size_t size = format_number_into(value, text);
  // For " 12.5" size is 5 and from is 1, so four bytes are appended; any other first character
  // stays.
  const std::size_t from = text[0] == ' ' ? 1 : 0;
  line.append(text + from, size - from);
}

}  // namespace

void append_record_line(std::string& line, const RideRecord& record) {
  for (std::size_t i = 0; i < kRideFields.size(); ++i) {
    const RideFieldSpec& field = kRideFields[i];
    // Seven fields get six commas; one after the last would read as text_after_last_field.
    if (i > 0) line += kFieldSeparator;
    if (field.is_text()) {
      append_text(line, record.*field.text);
    } else {
      append_number(line, record.*field.number);
    }
  }
  line += kRecordEnd;
}

}  // namespace velotrak
