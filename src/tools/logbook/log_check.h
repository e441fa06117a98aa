#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/ride_record.h"
#include "data/ride_lines.h"

namespace velotrak {

// "1 ride", "2 rides": a count and its noun, plural but for 1.
std::string count_text(std::uint64_t count, std::string_view noun);

// The comment's length that A takes.
inline constexpr std::size_t kLongestComment = 69;

// The checks of `velotrak check`, line after line. A damaged line is an
// error; warnings name what the program reads but a rider should look at:
// a date that stats cannot read, a comment longer than A takes, a line end
// other than CR LF, an odometer below the ride before, and the same ride
// twice in a row. Each finding is a line "FILE:LINE: error: WHAT" or
// "FILE:LINE: warning: WHAT", the form editors jump to.
class LogCheck {
 public:
  enum class Shown { all, errors_only };

  // `file` names the file in the findings as given; texts from the file
  // are written in UTF-8 (or ASCII without `utf8`) with no control
  // character left that could act on a terminal. With errors_only the
  // warnings are counted but not written.
  LogCheck(std::string_view file, bool utf8, Shown shown = Shown::all);

  // The findings of the line, appended to `out`.
  void add(const FileLine& line, std::string& out);

  std::uint64_t rides() const { return rides_; }
  std::uint64_t errors() const { return errors_; }
  std::uint64_t warnings() const { return warnings_; }

  // "N rides, E errors, W warnings" (with "1 ride", "1 error", "1 warning").
  std::string summary() const;

 private:
  void error(std::string& out, std::uint64_t line);
  // The start of a warning's line in `out`, or, when warnings are not
  // shown, in a scratch text that is dropped.
  std::string& warning(std::string& out, std::uint64_t line);
  void start_finding(std::string& out, std::uint64_t line, std::string_view kind) const;
  void quoted_text(std::string& out, std::string_view bytes) const;

  std::string file_;
  bool utf8_;
  Shown shown_;
  std::string dropped_;
  std::uint64_t rides_ = 0;
  std::uint64_t errors_ = 0;
  std::uint64_t warnings_ = 0;
  RideRecord previous_;  // the last ride, once rides_ > 0
  std::uint64_t previous_line_ = 0;
};

}  // namespace velotrak
