#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace velotrak {

// The host's words for a failure, "what: why", as the line after a report
// gives them: "RideInfo.dat: Permission denied".
inline std::string host_reason(std::string_view what, std::string_view why) {
  std::string text(what);
  text += ": ";
  text += why;
  return text;
}

inline std::string host_reason(std::string_view what, int error_number) {
  return host_reason(what, std::strerror(error_number));
}

}  // namespace velotrak
