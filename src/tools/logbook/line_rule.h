#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/ride_record.h"

namespace velotrak {

// The rule of one line of a data file, its line end not included: nothing
// when it holds exactly the seven fields of a ride as the program's reader
// takes them (the ride is then in `ride`), else what is wrong with it.
std::optional<std::string> damage_of_line(std::string_view bytes, RideRecord& ride);

}  // namespace velotrak
