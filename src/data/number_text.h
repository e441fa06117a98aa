#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error_code.h"

namespace velotrak {

using Single = float;

// The number text of a value: a blank (zero and positive) or "-", then at
// most 7 significant digits in fixed or E+nn form ("12.5", ".5", "1E+07").
std::string format_number(Single value);
// The same into `out` (room for kNumberTextMax bytes), without allocating;
// its size. The exact route alone gives the same text for every value: the
// quick route (the shortest digits that read back as the value, where no
// other 7-digit decimal lies as close) is checked against it in the tests.
inline constexpr std::size_t kNumberTextMax = 16;
std::size_t format_number_into(Single value, char* out);
std::size_t format_number_exactly_into(Single value, char* out);

// The display form held in place, for the screen and the printer.
class DisplayForm {
 public:
  explicit DisplayForm(Single value) : size_(format_number_into(value, text_)) {
    text_[size_++] = ' ';
  }
  std::string_view view() const { return {text_, size_}; }

 private:
  char text_[kNumberTextMax + 1];
  std::size_t size_;
};
// The display form: number text and one blank (screen and printer).
std::string display_form(Single value);
// The file form: number text without its leading blank (data file).
std::string file_form(Single value);
// Whole numbers (for example the free space of a listing): sign position and
// all digits, never an exponent.
std::string format_integer(std::int64_t value);

struct ParsedNumber {
  Single value = 0.0f;   // the value rounded to a Single
  double exact = 0.0;    // the value before its rounding to a Single
  std::size_t next = 0;  // first byte after the number, suffix and blanks
  // Why the text is no number: ErrorCode::Overflow (beyond the range) or
  // ErrorCode::TypeMismatch (a type suffix that does not fit); the value is
  // then 0. Empty when the number was read.
  std::optional<ErrorCode> refusal;
};

// Reads one number from `text` at `start`. A refusal is part of the result:
// a typed line is asked for again, a data file's field ends the program.
ParsedNumber parse_number(std::string_view text, std::size_t start = 0);

// A line typed at a number prompt as the line input takes it: the number
// read by parse_number from the first byte that is not a blank (space, tab,
// line feed), and nothing but blanks after it. A line that `accepted` is
// false for is answered with "Redo from start" (after "Overflow" or "Type
// mismatch" for a refusal of parse_number itself).
struct TypedNumber {
  ParsedNumber parsed;
  bool leftover = false;  // more than blanks after the number
  bool accepted() const { return !parsed.refusal && !leftover; }
};
TypedNumber read_typed_number(std::string_view line);
// The first byte at or after `pos` that is not a blank of a typed line.
std::size_t skip_typed_blanks(std::string_view line, std::size_t pos);

// Whether the number that `text` reads as (`parsed`) is the number a ride
// stores: false for a text with more significant digits than the 7 of the
// file form, when they make another number ("12345678901" is stored as
// 1.234568E+10).
bool kept_as_typed(std::string_view text, const ParsedNumber& parsed);
// The digits of a number text, in one pass: the significant ones (from the
// first that is not 0, without the 0s that end a fraction, an exponent's
// digits counted too: at most 6, and a Single keeps the number as typed),
// those after the point, and where an exponent's text begins (0: none).
struct NumberShape {
  std::size_t digits = 0;
  int decimals = 0;
  std::size_t exponent = 0;
};
NumberShape number_shape(std::string_view text);

// What parse_short_decimal found of a decimal besides its value: the power
// of ten of its last digit ("20.25": -2, "1.5E+03": 2), and its digits,
// leading zeros and an exponent's counted ("007.50": 5, "1.5E+03": 4): never
// fewer than number_shape counts.
struct DecimalShape {
  int last_digit_power = 0;
  int digits = 0;
};

// The quick route for the numbers of a data file's usual line,
// parse_short_decimal (data/short_decimal.h), a byte at a time: what it
// gives for every text, and its reading of what does not fit in a word.
const char* parse_short_decimal_bytewise(const char* first, const char* last, Single& value,
                                         DecimalShape* shape = nullptr);

}  // namespace velotrak
