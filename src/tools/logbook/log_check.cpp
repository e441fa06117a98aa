/*
 * Turns the lines of a data file, handed over one at a time, into findings and running counts. A
 * damaged line gives one error and goes no further; a ride passes through separate tests that may
 * each add a warning, and is then kept for comparison with the next one. Lines must come in file
 * order, since that comparison looks only at the ride before.
 */
#include "tools/logbook/log_check.h"

#include "data/number_text.h"
#include "tools/reports/output_text.h"
#include "tools/reports/ride_date.h"

namespace velotrak {

std::string count_text(std::uint64_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text += ' ';
  text += noun;
  if (count != 1) text += 's';
  return text;
}

LogCheck::LogCheck(std::string_view file, bool utf8, Shown shown) : utf8_(utf8), shown_(shown) {
  std::string name;
  append_name_utf8(name, file);
  append_printable(file_, name, utf8);
}

void LogCheck::start_finding(std::string& out, std::uint64_t line, std::string_view kind) const {
  out += file_;
  out += ':';
  out += std::to_string(line);
  out += ": ";
  out += kind;
}

void LogCheck::error(std::string& out, std::uint64_t line) {
  ++errors_;
  start_finding(out, line, "error: ");
}

// The caller appends the rest of the line, newline included, to the text returned. Clearing
// dropped_ on each call keeps unshown warnings from piling up in memory.
std::string& LogCheck::warning(std::string& out, std::uint64_t line) {
  ++warnings_;
  std::string& into = shown_ == Shown::all ? out : dropped_;
  dropped_.clear();
  start_finding(into, line, "warning: ");
  return into;
}

void LogCheck::quoted_text(std::string& out, std::string_view bytes) const {
  std::string text;
  append_ride_text_utf8(text, bytes);
  out += '"';
  append_printable(out, text, utf8_);
  out += '"';
}

void LogCheck::add(const FileLine& line, std::string& out) {
  if (!line.is_ride()) {
    error(out, line.number);
    append_printable(out, line.damage, utf8_);
    out += '\n';
    return;
  }
  const RideRecord& ride = line.ride;
  if (!read_ride_date(ride.date)) {
    std::string& into = warning(out, line.number);
    into += "stats cannot read the date ";
    quoted_text(into, ride.date);
    into += '\n';
  }
  if (ride.comments.size() > kLongestComment) {
    warning(out, line.number) += "a comment of " + std::to_string(ride.comments.size()) +
                                 " bytes (A takes " + std::to_string(kLongestComment) + ")\n";
  }
  if (line.end != LineEnd::cr_lf) {
    warning(out, line.number) += line.end == LineEnd::lf   ? "the line ends in LF, not CR LF\n"
                                 : line.end == LineEnd::cr ? "the line ends in CR, not CR LF\n"
                                                           : "the line has no line end\n";
  }
  // Until a first ride is stored, previous_ holds nothing to compare with.
  if (rides_ > 0) {
    if (ride == previous_) {
      warning(out, line.number) += "the same ride as line " + std::to_string(previous_line_) + '\n';
    } else if (ride.odometer < previous_.odometer) {
      warning(out, line.number) += "the odometer " + file_form(ride.odometer) + " is below " +
                                   file_form(previous_.odometer) + " of the ride before (line " +
                                   std::to_string(previous_line_) + ")\n";
    }
  }
  ++rides_;
  previous_ = ride;
  previous_line_ = line.number;
}

std::string LogCheck::summary() const {
  return count_text(rides_, "ride") + ", " + count_text(errors_, "error") + ", " +
         count_text(warnings_, "warning");
}

}  // namespace velotrak
