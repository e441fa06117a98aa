#include "tools/logbook/log_check.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/number_text.h"
#include "data/short_decimal.h"
#include "tools/reports/output_text.h"
#include "tools/reports/ride_date.h"
#include "tools/ride_tags.h"

namespace velotrak {

namespace {

// The number fields in the order of a line, after the date.
const RecordField& number_field(std::size_t index) { return kRideFields[index + 1]; }

// Half a unit of a last digit of the power of ten `power` (-2: 0.005).
double half_of_last_digit(int power) {
  static constexpr double kTenth[] = {0.5, 0.05, 0.005, 5e-4, 5e-5, 5e-6, 5e-7, 5e-8};
  if (power <= 0 && power > -8) return kTenth[-power];
  return 0.5 * std::pow(10.0, power);
}

// Half a unit of the last digit that `text` gives ("20.25": 0.005, "1E+02":
// 50): how far the number it stands for may lie from what was measured.
double half_unit(std::string_view text, const NumberShape& shape) {
  int exponent = 0;
  if (shape.exponent > 0) {
    const TypedNumber power = read_typed_number(text.substr(shape.exponent));
    if (power.accepted() && std::abs(power.parsed.exact) < 100) {
      exponent = static_cast<int>(power.parsed.exact);
    }
  }
  return half_of_last_digit(exponent - shape.decimals);
}

// The decimals of `text` and where its exponent begins, as number_shape
// gives them, without the count of significant digits: what half_unit needs.
NumberShape point_shape(std::string_view text) {
  NumberShape shape;
  bool after_point = false;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c >= '0' && c <= '9') {
      shape.decimals += after_point;
    } else if (c == '.') {
      after_point = true;
    } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      shape.exponent = pos + 1;
      break;
    }
  }
  return shape;
}

std::string number_form(double value) { return file_form(static_cast<Single>(value)); }

// The fields of a ride line (a bit for each by its index; the seventh takes
// whatever follows it) that hold a 0x00 byte between the line's first and
// last bytes that are not 0x00: the reader passes over it, so the field
// reads otherwise than its bytes show ("20<NUL>5" is 205). The 0x00 bytes
// that pad a line before or after it are no part of a field.
unsigned fields_with_nul(std::string_view bytes) {
  if (bytes.find('\0') == std::string_view::npos) return 0;
  const std::size_t first = bytes.find_first_not_of('\0');
  if (first == std::string_view::npos) return 0;
  bytes = bytes.substr(first, bytes.find_last_not_of('\0') + 1 - first);
  unsigned found = 0;
  std::size_t field = 0;
  bool started = false, quoted = false;
  for (const char c : bytes) {
    if (c == '\0') {
      found |= 1u << field;
    } else if (quoted) {
      quoted = c != '"';
    } else if (c == ',') {
      if (field + 1 < kRideFields.size()) ++field;
      started = false;
    } else if (!started && c != ' ') {
      started = true;
      quoted = c == '"';
    }
  }
  return found;
}

}  // namespace

std::string count_text(std::uint64_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text += ' ';
  text += noun;
  if (count != 1) text += 's';
  return text;
}

std::optional<Warning> warning_named(std::string_view name) {
  for (const WarningKind& kind : kWarningKinds) {
    if (kind.name == name) return kind.kind;
  }
  return std::nullopt;
}

LogCheck::LogCheck(std::string_view file, const Settings& settings) : settings_(settings) {
  std::string name;
  append_name_utf8(name, file);
  append_printable(file_, name, settings.utf8);
}

LogCheck::LogCheck(std::string_view file, bool utf8, Shown shown)
    : LogCheck(file, Settings{utf8, shown}) {}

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

std::string* LogCheck::warning(std::string& out, std::uint64_t line, Warning kind) {
  if (settings_.left_out[static_cast<std::size_t>(kind)]) return nullptr;
  if (settings_.shown == Shown::errors_only) return nullptr;
  ++warnings_;
  start_finding(out, line, "warning: ");
  return &out;
}

void LogCheck::end_warning(std::string& into, Warning kind) const {
  into += " [";
  into += kWarningKinds[static_cast<std::size_t>(kind)].name;
  into += "]\n";
}

void LogCheck::quoted_text(std::string& out, std::string_view bytes) const {
  std::string text;
  append_ride_text_utf8(text, bytes);
  out += '"';
  append_printable(out, text, settings_.utf8);
  out += '"';
}

void LogCheck::add(const FileLine& line, std::string& out) {
  if (!line.is_ride()) {
    error(out, line.number);
    append_printable(out, damage_text(line), settings_.utf8);
    out += '\n';
    return;
  }
  if (line.numbers.whole_decimals) {
    texts_ = &line.numbers.texts;  // as the quick route found them
    texts_read_ = true;
  } else {
    texts_ = &read_texts_;
    texts_read_ = number_field_texts(line.bytes, kept_texts_, read_texts_);
  }
  shapes_known_ = 0;
  check_numbers(line, out);
  check_nul_bytes(line, out);
  check_form(line, out);
  check_tags(line, out);
  check_figures(line, out);
  check_order(line, out);
  ++rides_;
  previous_ = line.ride;
  previous_line_ = line.number;
}

const NumberShape& LogCheck::shape(std::size_t i) {
  if ((shapes_known_ & (1u << i)) == 0) {
    shapes_[i] = number_shape((*texts_)[i]);
    shapes_known_ |= 1u << i;
  }
  return shapes_[i];
}

void LogCheck::add_end_mark(const EndMark& mark, std::string& out) {
  if (std::string* into = warning(out, mark.line, Warning::end_mark)) {
    *into += end_mark_finding(mark);
    end_warning(*into, Warning::end_mark);
  }
}

// The number texts that A would answer with "Redo from start", or whose
// digits a ride does not keep: warnings, or errors for edit.
void LogCheck::check_numbers(const FileLine& line, std::string& out) {
  if (!texts_read_) return;
  // The usual decimal, read whole by the quick route, is a number A takes
  // when it has at most six digits (as six bytes hold).
  const bool whole = line.numbers.whole_decimals;
  if (whole && line.numbers.most_digits <= 6) return;
  for (std::size_t i = 0; i < kNumberFields; ++i) {
    const std::string_view text = (*texts_)[i];
    if (whole && (text.size() <= 6 || shape(i).digits <= 6)) continue;
    Single quick = 0;
    const char* const end = text.data() + text.size();
    const bool usual = !text.empty() && parse_short_decimal(text.data(), end, quick) == end;
    const TypedNumber typed = usual ? TypedNumber{parse_number(text)} : read_typed_number(text);
    const bool taken = typed.accepted();
    if (taken && kept_as_typed(text, typed.parsed)) continue;
    const Single value = line.ride.*number_field(i).number;
    std::string finding = "the " + std::string(number_field(i).rider_name) + " '";
    std::string shown;
    append_ride_text_utf8(shown, text);
    append_printable(finding, shown, settings_.utf8);
    finding += '\'';
    if (settings_.numbers_are_errors) {
      error(out, line.number);
      out += finding;
      out += taken ? " has more digits than a ride keeps (7)\n" : " is not a number\n";
    } else if (std::string* into = warning(out, line.number, Warning::number_text)) {
      *into += finding + (taken ? " is stored as " : " reads as ") + file_form(value);
      end_warning(*into, Warning::number_text);
    }
  }
}

// A 0x00 byte inside a field: a warning, or an error for edit, whose
// copy shows the field as it reads.
void LogCheck::check_nul_bytes(const FileLine& line, std::string& out) {
  const unsigned fields = line.zero_free ? 0 : fields_with_nul(line.bytes);
  if (fields == 0) return;
  for (std::size_t i = 0; i < kRideFields.size(); ++i) {
    if ((fields & (1u << i)) != 0) nul_finding(line, i, out);
  }
}

void LogCheck::nul_finding(const FileLine& line, std::size_t field, std::string& out) {
  std::string* into = &out;
  if (settings_.numbers_are_errors) {
    error(out, line.number);
  } else {
    into = warning(out, line.number, Warning::nul);
    if (into == nullptr) return;
  }
  const RecordField& read = kRideFields[field];
  *into += "a NUL byte in the " + std::string(read.rider_name) + ": it reads as ";
  if (read.is_text()) {
    quoted_text(*into, line.ride.*read.text);
  } else {
    *into += file_form(line.ride.*read.number);
  }
  if (settings_.numbers_are_errors) {
    *into += '\n';
  } else {
    end_warning(*into, Warning::nul);
  }
}

void LogCheck::check_form(const FileLine& line, std::string& out) {
  const RideRecord& ride = line.ride;
  if (!read_ride_date(ride.date, settings_.date_order)) {
    if (std::string* into = warning(out, line.number, Warning::date)) {
      *into += "stats cannot read the date ";
      quoted_text(*into, ride.date);
      end_warning(*into, Warning::date);
    }
  }
  if (ride.comments.size() > kLongestComment) {
    if (std::string* into = warning(out, line.number, Warning::comment)) {
      *into += "a comment of " + std::to_string(ride.comments.size()) + " bytes (A takes " +
               std::to_string(kLongestComment) + ")";
      end_warning(*into, Warning::comment);
    }
  }
  if (line.end != LineEnd::cr_lf) {
    if (std::string* into = warning(out, line.number, Warning::line_end)) {
      *into += line.end == LineEnd::lf   ? "the line ends in LF, not CR LF"
               : line.end == LineEnd::cr ? "the line ends in CR, not CR LF"
                                         : "the line has no line end";
      end_warning(*into, Warning::line_end);
    }
  }
}

// A tag whose name the reports give a meaning to, with a value they cannot
// read: the ride would count without it.
void LogCheck::check_tags(const FileLine& line, std::string& out) {
  const std::string_view comment = line.ride.comments;
  if (comment.find(':') == std::string_view::npos) return;
  for (const RideTag& tag : read_tags(comment)) {
    if (tag.flag || tag.name != "climb" || climb_metres(tag.value)) continue;
    if (std::string* into = warning(out, line.number, Warning::tag)) {
      *into += "the tag ";
      quoted_text(*into, tag.name + ":" + tag.value);
      *into += " is no height the reports read (as climb:650m or climb:2133ft)";
      end_warning(*into, Warning::tag);
    }
  }
}

// Figures that contradict each other, beyond what their rounding explains.
void LogCheck::check_figures(const FileLine& line, std::string& out) {
  const RideRecord& ride = line.ride;
  const double distance = ride.trip_distance, time = ride.total_time;
  const double average = ride.average_speed, maximum = ride.max_speed;
  // Half a unit of the last digit of number field `i`: the quick route
  // found its power of ten, other texts are looked at again (and seldom
  // twice: the maximum only when it lies below the average).
  const auto half = [&](std::size_t i) {
    if (!texts_read_) return 0.0;
    if (line.numbers.whole_decimals) return half_of_last_digit(line.numbers.last_digit_powers[i]);
    return half_unit((*texts_)[i], point_shape((*texts_)[i]));
  };
  if (time == 0 && distance > 0) {
    if (std::string* into = warning(out, line.number, Warning::zero_time)) {
      *into += "a time of 0 with a distance of " + file_form(ride.trip_distance);
      end_warning(*into, Warning::zero_time);
    }
  } else if (time > 0 && distance > 0 && average > 0) {
    const double distance_half = half(2), average_half = half(3), time_half = half(4);
    const double lowest = (distance - distance_half) / (time + time_half);
    const double time_low = std::max(time - time_half, std::numeric_limits<double>::min());
    const double highest = (distance + distance_half) / time_low;
    if (average + average_half < lowest || average - average_half > highest) {
      if (std::string* into = warning(out, line.number, Warning::average)) {
        *into += "the average speed " + file_form(ride.average_speed) +
                 " is not distance / time (" + file_form(ride.trip_distance) + " / " +
                 file_form(ride.total_time) + " = " + number_form(distance / time) + ")";
        end_warning(*into, Warning::average);
      }
    }
  }
  if (maximum > 0 && average > maximum && maximum + half(0) < average - half(3)) {
    if (std::string* into = warning(out, line.number, Warning::maximum)) {
      *into += "the maximum speed " + file_form(ride.max_speed) + " is below the average speed " +
               file_form(ride.average_speed);
      end_warning(*into, Warning::maximum);
    }
  }
  const double fastest = std::max(maximum, average);
  if (fastest > settings_.speed_limit) {
    if (std::string* into = warning(out, line.number, Warning::speed)) {
      *into += "a speed of " + number_form(fastest) + ", more than a bicycle rides (" +
               number_form(settings_.speed_limit) + " " + std::string(settings_.speed_unit) + ")";
      end_warning(*into, Warning::speed);
    }
  }
}

void LogCheck::check_order(const FileLine& line, std::string& out) {
  if (rides_ == 0) return;
  const RideRecord& ride = line.ride;
  if (ride == previous_) {
    if (std::string* into = warning(out, line.number, Warning::same_ride)) {
      *into += "the same ride as line " + std::to_string(previous_line_);
      end_warning(*into, Warning::same_ride);
    }
  } else if (ride.odometer < previous_.odometer) {
    if (std::string* into = warning(out, line.number, Warning::odometer)) {
      *into += "the odometer " + file_form(ride.odometer) + " is below " +
               file_form(previous_.odometer) + " of the ride before (line " +
               std::to_string(previous_line_) + ")";
      end_warning(*into, Warning::odometer);
    }
  }
}

std::string LogCheck::summary() const {
  return count_text(rides_, "ride") + ", " + count_text(errors_, "error") + ", " +
         count_text(warnings_, "warning");
}

}  // namespace velotrak
