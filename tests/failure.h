#pragma once

#include <functional>
#include <optional>
#include <ostream>

#include "base/error_code.h"
#include "base/fatal_error.h"

namespace velotrak {

// The FatalError that `action` raises; nullopt when it returns normally.
inline std::optional<FatalError> fatal_error_raised_by(const std::function<void()>& action) {
  try {
    action();
  } catch (const FatalError& error) {
    return error;
  }
  return std::nullopt;
}

// The code of the FatalError that `action` raises; nullopt when it returns
// normally. Compared with a code, a missing failure shows as "(nullopt)".
inline std::optional<ErrorCode> failure_of(const std::function<void()>& action) {
  if (const std::optional<FatalError> error = fatal_error_raised_by(action)) return error->code();
  return std::nullopt;
}

// How `action` ended the program (a break, or the normal end that an end
// request or exhausted input makes); nullopt when it returns normally.
inline std::optional<ProgramEnd::Kind> program_end_by(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    return end.kind();
  }
  return std::nullopt;
}

// A code in a test's failure message: its message text and number.
inline void PrintTo(ErrorCode code, std::ostream* os) {
  *os << '"' << error_message(code) << "\" (" << static_cast<int>(code) << ')';
}

}  // namespace velotrak
