#include "tools/reports/ride_set.h"

#include "tools/reports/ride_date.h"
#include "tools/ride_reading.h"
#include "tools/ride_tags.h"

namespace velotrak {

namespace {

// A filter's tag name and the value it asks for (empty: any).
struct TagFilter {
  std::string_view name;
  std::string_view value;
};

TagFilter tag_filter(std::string_view filter) {
  if (filter.starts_with('#')) filter.remove_prefix(1);
  const std::size_t colon = filter.find(':');
  if (colon == std::string_view::npos) return {filter, {}};
  return {filter.substr(0, colon), filter.substr(colon + 1)};
}

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool matches(std::string_view comment, std::string_view filter) {
  const TagFilter wanted = tag_filter(filter);
  if (wanted.value.empty()) return has_tag(comment, wanted.name);
  for (const RideTag& tag : read_tags(comment)) {
    if (!tag.flag && same_text(tag.name, wanted.name) && same_text(tag.value, wanted.value)) {
      return true;
    }
  }
  return false;
}

bool selected(const RideSelection& selection, std::string_view comment) {
  for (const std::string& filter : selection.with_tags) {
    if (!matches(comment, filter)) return false;
  }
  for (const std::string& filter : selection.without_tags) {
    if (matches(comment, filter)) return false;
  }
  return true;
}

void note_date(SelectionReading& reading, std::optional<CalendarDate> date) {
  if (!date) return;
  if (!reading.first_date || *date < *reading.first_date) reading.first_date = date;
  if (!reading.last_date || *date > *reading.last_date) reading.last_date = date;
}

std::string joined(const std::vector<std::string>& items, std::string_view prefix) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += prefix;
    text += items[i];
  }
  return text;
}

// A filter as the head shows it: `#commute`, `bike:gravel`.
std::vector<std::string> shown_filters(const std::vector<std::string>& filters) {
  std::vector<std::string> shown;
  for (const std::string& filter : filters) {
    const TagFilter tag = tag_filter(filter);
    shown.push_back(tag.value.empty() ? "#" + std::string(tag.name) : filter);
  }
  return shown;
}

}  // namespace

bool is_tag_filter(std::string_view filter) {
  const TagFilter tag = tag_filter(filter);
  if (!is_tag_name(tag.name)) return false;
  const bool has_colon = filter.find(':') != std::string_view::npos;
  if (has_colon && (tag.value.empty() || filter.starts_with('#'))) return false;
  return tag.value.find_first_of(" \t") == std::string_view::npos;
}

std::string_view file_bike_name(std::string_view file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string_view::npos ? file : file.substr(slash + 1);
}

SelectionReading read_selected_rides(CommandHost& host, const RideSelection& selection,
                                     const RiderSettings& settings,
                                     const std::function<void(const LoggedRide&)>& each) {
  SelectionReading reading;
  for (std::size_t index = 0; index < selection.files.size(); ++index) {
    const std::string& file = selection.files[index];
    const std::string_view file_bike = file_bike_name(file);
    std::string bike;
    const RideReading read = read_ride_lines(
        host.files(), file,
        [&](const FileLine& line) {
          const std::string& comment = line.ride.comments;
          if (!selected(selection, comment)) return;
          const std::optional<CalendarDate> date = read_ride_date(line.ride.date, settings.date_order);
          if (selection.range.bounded() && (!date || !selection.range.contains(*date))) return;
          const std::optional<std::string> bike_tag = tag_value(comment, "bike");
          std::optional<double> climb;
          if (const auto climb_tag = tag_value(comment, "climb")) climb = climb_metres(*climb_tag);
          bike = bike_tag.value_or(std::string(file_bike));
          ++reading.rides;
          note_date(reading, date);
          each(LoggedRide{line.ride, file, index, line.number, date, bike, climb});
        },
        [&](std::string_view damaged) { host.write_error(damaged); });
    reading.damaged += read.damaged;
    if (read.end_mark) ++reading.end_marks;
    if (read.failure) {
      host.write_error(read.failure->message);
      ++reading.failed_files;
    }
    if (!read.failure || !read.failure->at_open) ++reading.opened_files;
  }
  return reading;
}

std::string selection_head(const RideSelection& selection, const SelectionReading& reading) {
  std::string head = std::to_string(reading.rides) + (reading.rides == 1 ? " ride" : " rides");
  head += " of " + joined(selection.files, "");
  if (!selection.with_tags.empty()) head += ", with " + joined(shown_filters(selection.with_tags), "");
  if (!selection.without_tags.empty()) {
    head += ", without " + joined(shown_filters(selection.without_tags), "");
  }
  std::optional<CalendarDate> from = selection.range.from ? selection.range.from : reading.first_date;
  std::optional<CalendarDate> to = selection.range.to ? selection.range.to : reading.last_date;
  if (from && to) {
    head += ", " + iso_date_text(*from) + " to " + iso_date_text(*to);
  } else if (from) {
    head += ", from " + iso_date_text(*from);
  } else if (to) {
    head += ", to " + iso_date_text(*to);
  }
  return head;
}

}  // namespace velotrak
