#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>

#include "devices/error_code.h"

namespace velotrak {

// Where a failure happened: a fixed number for the source file and the
// source line. Shown in the report as two groups of four hex digits.
struct ErrorLocation {
  std::uint16_t module = 0;
  std::uint16_t line = 0;

  static ErrorLocation from(const std::source_location& where);
};

// The one exception type that carries a failure to start_up, which writes
// the fatal error report and runs the end sequence.
class FatalError : public std::exception {
 public:
  FatalError(ErrorCode code, ErrorLocation where) : code_(code), where_(where) {}
  ErrorCode code() const { return code_; }
  ErrorLocation where() const { return where_; }
  const char* what() const noexcept override;

 private:
  ErrorCode code_;
  ErrorLocation where_;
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
[[noreturn]] void fatal_error(ErrorCode code,
                              std::source_location where = std::source_location::current());

// Ends the run with "*Break*". Does not return.
[[noreturn]] void end_after_break();

// Ends the run without a message. Does not return.
[[noreturn]] void end_program();

// The report line without its surrounding line ends, for example
// "Disk full in line No line number in module VELODATA at address 3A1F:0042".
std::string fatal_report_text(const FatalError& error);

}  // namespace velotrak
