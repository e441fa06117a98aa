#pragma once

#include <string>

#include "console/clock.h"

namespace velotrak {

// Today's local date as MM-DD-YYYY (7 March 1991 gives 03-07-1991); a year
// outside 1900-2099 is still written with its four last digits.
std::string today_text(const Clock& clock);

}  // namespace velotrak
