#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velotrak {

using Single = float;

// The number text of a value: a blank (zero and positive) or "-", then at
// most 7 significant digits in fixed or E+nn form ("12.5", ".5", "1E+07").
std::string format_number(Single value);
// The display form: number text and one blank (screen and printer).
std::string display_form(Single value);
// The file form: number text without its leading blank (data file).
std::string file_form(Single value);
// Whole numbers (for example the free space of a listing): sign position and
// all digits, never an exponent.
std::string format_integer(std::int64_t value);

struct ParsedNumber {
  Single value = 0.0f;      // the value rounded to a Single
  double exact = 0.0;       // the value before its rounding to a Single
  std::size_t next = 0;     // first byte after the number, suffix and blanks
};

// Reads one number from `text` at `start`. Raises "Overflow" or
// "Type mismatch" through fatal_error (a FatalError exception).
ParsedNumber parse_number(std::string_view text, std::size_t start = 0);

// The common case of a number field, quick: the longest prefix of `text`
// made of an optional sign, digits and at most one point. True when
// parse_number reads that prefix alone as a plain decimal; then `value` is
// its parse_number value (bit for bit) and `length` its size. False when
// parse_number must judge it (no digit, many digits, a tiny or halfway
// value, a prefix too long).
bool read_plain_decimal(std::string_view text, Single& value, std::size_t& length);

}  // namespace velotrak
