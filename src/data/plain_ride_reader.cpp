#include "data/plain_ride_reader.h"

#include "base/fatal_error.h"
#include "data/ride_format.h"

namespace velotrak {

int PlainRideReader::peek() {
  for (;;) {
    const int c = bytes_.peek();
    if (c != 0) return c;
    bytes_.take();
  }
}

bool PlainRideReader::at_end() { return peek() == RideBytes::no_byte; }

void PlainRideReader::append(std::string& text, char c) {
  if (text.size() >= kMaxTextSize) fatal_error(ErrorCode::OutOfStringSpace);
  text += c;
}

void PlainRideReader::skip_spaces() {
  while (peek() == ' ') take();
}

void PlainRideReader::take_lf_after_cr() {
  if (peek() == '\n') take();
}

// The bytes of an unquoted text or a number field, up to the comma that
// ends it or a CR that follows no LF (taken, with an LF right after it);
// a CR right after LF bytes is dropped. A number field (`number`) keeps its
// LF bytes and ends at a space too, an unquoted text drops them.
template <bool number>
void PlainRideReader::read_unquoted(std::string& text) {
  bool after_lf = false;
  for (int c; (c = peek()) != RideBytes::no_byte;) {
    if (number && c == ' ') {
      finish_after_value();
      return;
    }
    take();
    if (c == ',') return;
    if (c == '\r') {
      if (!after_lf) {
        take_lf_after_cr();
        return;
      }
      after_lf = false;
      continue;
    }
    after_lf = c == '\n';
    if (number || !after_lf) append(text, static_cast<char>(c));
  }
}

// After a quoted text or a number ended by a space: blanks, then a comma,
// or CR with the LF after it; any other byte begins the next field.
void PlainRideReader::finish_after_value() {
  skip_spaces();
  const int c = peek();
  if (c == ',') {
    take();
  } else if (c == '\r') {
    take();
    take_lf_after_cr();
  }
}

// Blanks skipped, then the field's first byte, which must be there.
int PlainRideReader::start_field() {
  skip_spaces();
  const int c = peek();
  if (c == RideBytes::no_byte) fatal_error(ErrorCode::InputPastEndOfFile);
  return c;
}

void PlainRideReader::read_line(std::string& line) {
  if (peek() == RideBytes::no_byte) fatal_error(ErrorCode::InputPastEndOfFile);
  line.clear();
  for (int c; (c = peek()) != RideBytes::no_byte;) {
    take();
    if (c == '\r') {
      if (line.empty() || line.back() != '\n') {
        take_lf_after_cr();
        break;
      }
    }
    append(line, static_cast<char>(c));
  }
}

void PlainRideReader::read_text_field(std::string& text) {
  text.clear();
  if (start_field() == '"') {
    take();
    for (int c; (c = peek()) != RideBytes::no_byte;) {
      take();
      if (c == '"') {
        finish_after_value();
        break;
      }
      append(text, static_cast<char>(c));
    }
    return;
  }
  // Unquoted: LF bytes and a CR right after them are dropped.
  read_unquoted<false>(text);
  // Leading tabs and spaces and trailing spaces go; a value that then
  // begins with a quote is what follows it up to the next quote.
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, begin);
  if (text.front() == '"') {
    const std::size_t close = text.find('"', 1);
    text = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
}

void PlainRideReader::read_number_text(std::string& text) {
  start_field();
  // LF bytes stay in the text (the conversion passes over them); a space
  // ends it too.
  text.clear();
  read_unquoted<true>(text);
}

Single PlainRideReader::read_number_field() {
  std::string text;
  read_number_text(text);
  const ParsedNumber parsed = parse_number(text);
  if (parsed.refusal) fatal_error(*parsed.refusal);
  return parsed.value;
}

void PlainRideReader::read_record(RideRecord& record) { read_fields(*this, record); }

}  // namespace velotrak
