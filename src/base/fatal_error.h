#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "base/error_code.h"

namespace velotrak {

// The file and line of a call, taken where the call is written (as a default
// argument). Built on the compiler builtins, which both GCC and clang have,
// so the fuzz builds with clang need no std::source_location.
struct SourceLocation {
  const char* file = "";
  unsigned line = 0;

  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) {
    return SourceLocation{file, line};
  }
};

// Where a failure happened: a fixed number for the source file and the
// source line. Shown in the report as two groups of four hex digits.
struct ErrorLocation {
  std::uint16_t module = 0;
  std::uint16_t line = 0;

  static ErrorLocation from(const SourceLocation& where);
};

// The one exception type that carries a failure to start_up, which writes
// the fatal error report and runs the end sequence. A failure that the host
// reported also carries the host's words: what failed and why, for example
// "RideInfo.dat: Permission denied", written on standard error after the
// report (which itself stays as it is).
class FatalError : public std::exception {
 public:
  FatalError(ErrorCode code, ErrorLocation where, std::string host_reason = {})
      : code_(code), where_(where), host_reason_(std::move(host_reason)) {}
  ErrorCode code() const { return code_; }
  ErrorLocation where() const { return where_; }
  const std::string& host_reason() const { return host_reason_; }
  const char* what() const noexcept override;

 private:
  ErrorCode code_;
  ErrorLocation where_;
  std::string host_reason_;
};

// Thrown by end_after_break and end_program: unwinds to start_up, which runs
// the end sequence (with "*Break*" and the closing prompt for a break).
class ProgramEnd : public std::exception {
 public:
  enum class Kind { Normal, Break };
  explicit ProgramEnd(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  const char* what() const noexcept override;

 private:
  Kind kind_;
};

// Ends the run with the fatal error report for `code`. Does not return.
[[noreturn]] void fatal_error(ErrorCode code, SourceLocation where = SourceLocation::current());
// The same for a failure the host reported, with its words ("what: why").
[[noreturn]] void fatal_error(ErrorCode code, std::string host_reason,
                              SourceLocation where = SourceLocation::current());

// Ends the run with "*Break*". Does not return.
[[noreturn]] void end_after_break();

// Ends the run without a message, from wherever it is: an end request
// (SIGTERM, SIGHUP) or redirected input that is used up. (After Q the main
// program simply returns.) Does not return.
[[noreturn]] void end_program();

}  // namespace velotrak
