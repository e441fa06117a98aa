/*
 * Turns a finished line into a text, a number or a 16-bit integer, with no screen or keyboard
 * involved. Failure travels in the item's refusal field, and the value then stays empty or zero.
 * Both numeric forms share one reading step, and the integer form adds rounding and a range check.
 */
#include "console/line_item.h"

#include <cmath>

namespace velotrak {

namespace {

// The number of a typed line; false with the refusal when parse_number
// refuses it or anything but blanks follows it.
template <typename Item>
bool read_number(std::string_view line, ParsedNumber& parsed, Item& item) {
  const TypedNumber typed = read_typed_number(line);
  parsed = typed.parsed;
  if (parsed.refusal) {
    item.refusal =
        *parsed.refusal == ErrorCode::Overflow ? Refusal::Overflow : Refusal::TypeMismatch;
    return false;
  }
  if (typed.leftover) {
    item.refusal = Refusal::Leftover;
    return false;
  }
  return true;
}

}  // namespace

TextItem text_item(std::string_view line) {
  TextItem item;
  std::size_t pos = skip_typed_blanks(line, 0);
  if (pos < line.size() && line[pos] == '"') {
    const std::size_t close = line.find('"', pos + 1);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    item.value.assign(line.substr(pos + 1, end - pos - 1));
    pos = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    // A comma ends the item but is not consumed, so the check below refuses even "AB,". A quote
    // after the first byte is plain text here.
    const std::size_t comma = line.find(',', pos);
    std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    const std::size_t item_end = end;
    while (end > pos && line[end - 1] == ' ') --end;
    item.value.assign(line.substr(pos, end - pos));
    pos = item_end;
  }
  if (skip_typed_blanks(line, pos) < line.size()) {
    item.value.clear();
    item.refusal = Refusal::Leftover;
  }
  return item;
}

NumberItem number_item(std::string_view line) {
  NumberItem item;
  ParsedNumber parsed;
  if (read_number(line, parsed, item)) item.value = parsed.value;
  return item;
}

IntegerItem integer_item(std::string_view line) {
  IntegerItem item;
  ParsedNumber parsed;
  if (!read_number(line, parsed, item)) return item;
  const double rounded = round_half_even(parsed.exact);
  // Tested after rounding: 32767.4 is taken as 32767, while 32767.5 becomes 32768 and overflows.
  // The negated form also refuses a NaN, which fails both comparisons.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    item.refusal = Refusal::Overflow;
    return item;
  }
  item.value = static_cast<std::int16_t>(rounded);
  return item;
}

double round_half_even(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  if (fraction < 0.5) return lower;
  if (fraction > 0.5) return lower + 1.0;
  // The fraction is exactly one half: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3 and
  // fmod yields -1, not zero, so the result is -2.
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

}  // namespace velotrak
