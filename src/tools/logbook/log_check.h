#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/end_mark.h"
#include "data/number_text.h"
#include "data/ride_format.h"
#include "data/ride_lines.h"
#include "data/ride_record.h"
#include "tools/rider_settings.h"

namespace velotrak {

// "1 ride", "2 rides": a count and its noun, plural but for 1.
std::string count_text(std::uint64_t count, std::string_view noun);

// What a warning of `check` is about; each kind has a short name, shown
// with the warning ("[average]") and given to `check --no-warn`.
enum class Warning {
  date,         // a date that stats cannot read
  comment,      // a comment longer than A takes
  line_end,     // a line end other than CR LF
  odometer,     // an odometer below the ride before
  same_ride,    // the same ride twice in a row
  number_text,  // a number A would not take as it stands, or one stored otherwise
  average,      // an average that is not distance / time
  maximum,      // a maximum speed below the average
  zero_time,    // a time of 0 with a distance
  speed,        // a speed no bicycle rides
  end_mark,     // an end-of-data mark with lines after it
  tag,          // a tag of the comment whose value the reports cannot read (climb:abc)
  nul,          // a 0x00 byte inside a field, which the reader passes over (20<NUL>5 is 205)
};

struct WarningKind {
  Warning kind;
  std::string_view name;
};

inline constexpr std::array<WarningKind, 13> kWarningKinds{{
    {Warning::date, "date"},
    {Warning::comment, "comment"},
    {Warning::line_end, "line-end"},
    {Warning::odometer, "odometer"},
    {Warning::same_ride, "same-ride"},
    {Warning::number_text, "number-text"},
    {Warning::average, "average"},
    {Warning::maximum, "maximum"},
    {Warning::zero_time, "zero-time"},
    {Warning::speed, "speed"},
    {Warning::end_mark, "end-mark"},
    {Warning::tag, "tag"},
    {Warning::nul, "nul"},
}};

// The kind of that short name, or nothing.
std::optional<Warning> warning_named(std::string_view name);

// The checks of `velotrak check`, line after line. A damaged line is an
// error; warnings name what the program reads but a rider should look at
// (the kinds above). Each finding is a line "FILE:LINE: error: WHAT" or
// "FILE:LINE: warning: WHAT [kind]", the form editors jump to.
class LogCheck {
 public:
  enum class Shown { all, errors_only };

  struct Settings {
    bool utf8 = true;          // texts in UTF-8, else ASCII
    Shown shown = Shown::all;  // errors_only: warnings neither written nor counted
    // What edit holds a line to: a number A would not take, or a field
    // that reads otherwise than its bytes show (a 0x00 in it), is an error.
    bool numbers_are_errors = false;
    double speed_limit = 150;  // km/h; 95 for mph
    std::string_view speed_unit = "km/h";
    std::array<bool, kWarningKinds.size()> left_out{};  // --no-warn
    DateOrder date_order = DateOrder::month_first;      // how the reports read a date
  };

  // `file` names the file in the findings as given; texts from the file
  // are written with no control character left that could act on a
  // terminal.
  LogCheck(std::string_view file, const Settings& settings);
  LogCheck(std::string_view file, bool utf8, Shown shown = Shown::all);

  // The findings of the line, appended to `out`.
  void add(const FileLine& line, std::string& out);
  // The finding of an end-of-data mark with lines after it.
  void add_end_mark(const EndMark& mark, std::string& out);

  std::uint64_t rides() const { return rides_; }
  std::uint64_t errors() const { return errors_; }
  std::uint64_t warnings() const { return warnings_; }

  // "N rides, E errors, W warnings" (with "1 ride", "1 error", "1 warning").
  std::string summary() const;

 private:
  void error(std::string& out, std::uint64_t line);
  // The start of a warning's line in `out`; nothing for a kind left out or
  // when warnings are not shown.
  std::string* warning(std::string& out, std::uint64_t line, Warning kind);
  void end_warning(std::string& into, Warning kind) const;
  void start_finding(std::string& out, std::uint64_t line, std::string_view kind) const;
  void quoted_text(std::string& out, std::string_view bytes) const;
  void check_form(const FileLine& line, std::string& out);
  void check_tags(const FileLine& line, std::string& out);
  void check_numbers(const FileLine& line, std::string& out);
  void check_nul_bytes(const FileLine& line, std::string& out);
  void nul_finding(const FileLine& line, std::size_t field, std::string& out);
  void check_figures(const FileLine& line, std::string& out);
  void check_order(const FileLine& line, std::string& out);

  std::string file_;
  Settings settings_;
  // The shape of the current line's number field `i`, worked out once.
  const NumberShape& shape(std::size_t i);

  std::array<std::string, kNumberFields> kept_texts_;
  std::array<std::string_view, kNumberFields> read_texts_;  // the plain reader's
  // The current line's number fields, the quick route's (in the line) or
  // read_texts_: set by add() for the checks it calls.
  const std::array<std::string_view, kNumberFields>* texts_ = nullptr;
  std::array<NumberShape, kNumberFields> shapes_;
  unsigned shapes_known_ = 0;  // a bit for each of shapes_ worked out for the line
  bool texts_read_ = false;    // texts_ hold the current line's number fields
  std::uint64_t rides_ = 0;
  std::uint64_t errors_ = 0;
  std::uint64_t warnings_ = 0;
  RideRecord previous_;  // the last ride, once rides_ > 0
  std::uint64_t previous_line_ = 0;
};

}  // namespace velotrak
