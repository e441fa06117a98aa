#pragma once

// The one ride that tests of every layer store, read and show: the README's
// example, as the program writes it.

#include <string>

namespace velotrak {

// Its seven fields, without the line end.
inline const std::string kSunnyRideFields = "\"6-12-91\",25.5,1234.5,20.25,12.5,1.5,\"Sunny\"";
// Its line in a data file.
inline const std::string kSunnyRide = kSunnyRideFields + "\r\n";

}  // namespace velotrak
