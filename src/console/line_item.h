#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/number_text.h"

namespace velotrak {

// Why a typed line was refused. Leftover: something besides the item is on
// the line ("Redo from start" alone); Overflow and TypeMismatch: the number
// itself could not be taken (its message, then "Redo from start").
enum class Refusal { None, Leftover, Overflow, TypeMismatch };

struct TextItem {
  std::string value;
  Refusal refusal = Refusal::None;
};

struct NumberItem {
  Single value = 0.0f;
  Refusal refusal = Refusal::None;
};

struct IntegerItem {
  std::int16_t value = 0;
  Refusal refusal = Refusal::None;
};

// The text item of a typed line: a quoted text (up to the closing quote or
// the end), or the bytes up to the first comma without their trailing
// blanks. Only blanks may follow the item.
TextItem text_item(std::string_view line);

// The number of a typed line, read by parse_number; only blanks may follow.
NumberItem number_item(std::string_view line);

// The number of a typed line rounded to the nearest integer (a half to the
// even neighbour); outside -32768..32767 it is refused with Overflow.
IntegerItem integer_item(std::string_view line);

// Rounds to the nearest whole number, a half going to the even neighbour,
// independently of the floating-point environment's rounding mode.
double round_half_even(double value);

}  // namespace velotrak
