#pragma once

#include <string_view>

#include "data/number_text.h"

namespace velotrak {

// One line of a ride block: a label and a value, then the line end. Works
// for both targets of a print statement, the screen and the printer, which
// share print_text and print_number.
template <class Target>
void labelled_number(Target& target, std::string_view label, Single value) {
  target.print_text(label, false);
  target.print_number(value, true);
}

template <class Target>
void labelled_text(Target& target, std::string_view label, std::string_view text) {
  target.print_text(label, false);
  target.print_text(text, true);
}

}  // namespace velotrak
