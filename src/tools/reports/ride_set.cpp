/*
 * Reads the data files of a selection in turn and hands on the rides that pass its tag filters and
 * date range, counting as it goes. The filters are split into names and values once, then tried on
 * each ride's comment; the date is read only for rides that pass them. What is handed on borrows
 * from the line just read, so a receiver must copy what it keeps. The SelectionReading that
 * results gives selection_head its ride count and the dates for open ends of the range.
 */
#include "tools/reports/ride_set.h"

#include "tools/reports/ride_date.h"
#include "tools/ride_reading.h"
#include "tools/ride_tags.h"

namespace velotrak {

namespace {

// A filter's tag name and the value it asks for (empty: any).
struct TagFilter {
  // Both are views into the filter text, so a TagFilter must not outlive the string it was split
  // from.
  std::string_view name;
  std::string_view value;
};

// Only the first colon splits: `#commute` gives commute with no value, `bike:gravel` gives bike
// and gravel, and `a:b:c` gives a and `b:c`.
TagFilter tag_filter(std::string_view filter) {
  if (filter.starts_with('#')) filter.remove_prefix(1);
  const std::size_t colon = filter.find(':');
  if (colon == std::string_view::npos) return {filter, {}};
  return {filter.substr(0, colon), filter.substr(colon + 1)};
}

bool same_text(std::string_view a, std::string_view b) { return same_tag_name(a, b); }

bool matches(std::string_view comment, const TagFilter& wanted) {
  bool found = false;
  for_each_tag(comment, [&](const TagView& tag) {
    if (!same_text(tag.name, wanted.name)) return false;
    // A filter with a value passes over a tag that is a flag. A miss lets the walk go on, so a
    // later tag of the same name can still match; a hit must end it, or that later tag would
    // overwrite found.
    found = wanted.value.empty() || (!tag.flag && same_text(tag.value, wanted.value));
    return found;
  });
  return found;
}

// The filters of a selection, read once.
struct Filters {
  std::vector<TagFilter> with, without;
  explicit Filters(const RideSelection& selection) {
    for (const std::string& filter : selection.with_tags) with.push_back(tag_filter(filter));
    for (const std::string& filter : selection.without_tags) without.push_back(tag_filter(filter));
  }
  // One missing wanted tag or one present unwanted tag drops the ride; with both lists empty each
  // comment passes.
  bool select(std::string_view comment) const {
    for (const TagFilter& filter : with) {
      if (!matches(comment, filter)) return false;
    }
    for (const TagFilter& filter : without) {
      if (matches(comment, filter)) return false;
    }
    return true;
  }
};

// The bike: and climb: tags of a comment: the first of each.
struct RideTags {
  std::optional<std::string_view> bike;
  std::optional<double> climb_m;
  explicit RideTags(std::string_view comment) {
    // Kept apart from climb_m so that the first climb: tag with a value settles the matter even if
    // it yields no metres; a later one is not tried.
    bool climb_seen = false;
    for_each_tag(comment, [&](const TagView& tag) {
      if (tag.flag) return false;
      if (!bike && same_tag_name(tag.name, "bike")) {
        bike = tag.value;
      } else if (!climb_seen && same_tag_name(tag.name, "climb")) {
        climb_m = climb_metres(tag.value);
        climb_seen = true;
      }
      return bike && climb_seen;
    });
  }
};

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
  // tag_filter has already dropped the # and the colon, so the whole text is looked at again:
  // `bike:` and `#bike:x` are refused, `#bike` passes.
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
  const Filters filters(selection);
  for (std::size_t index = 0; index < selection.files.size(); ++index) {
    const std::string& file = selection.files[index];
    const std::string_view file_bike = file_bike_name(file);
    const RideReading read = read_ride_lines(
        host.files(), file,
        [&](const FileLine& line) {
          const std::string& comment = line.ride.comments;
          if (!filters.select(comment)) return;
          const std::optional<CalendarDate> date =
              read_ride_date(line.ride.date, settings.date_order);
          // An undated ride is kept only while the range is open at both ends.
          if (selection.range.bounded() && (!date || !selection.range.contains(*date))) return;
          const RideTags tags(comment);
          ++reading.rides;
          note_date(reading, date);
          each(LoggedRide{line.ride, file, index, line.number, date, tags.bike.value_or(file_bike),
                          tags.climb_m});
        },
        [&](std::string_view damaged) { host.write_error(damaged); });
    reading.damaged += read.damaged;
    if (read.end_mark) ++reading.end_marks;
    if (read.failure) {
      host.write_error(read.failure->message);
      ++reading.failed_files;
    }
    // A file that fails part way counts as both failed and opened, and its rides handed on before
    // that stay counted.
    if (!read.failure || !read.failure->at_open) ++reading.opened_files;
  }
  return reading;
}

std::string selection_head(const RideSelection& selection, const SelectionReading& reading) {
  std::string head = std::to_string(reading.rides) + (reading.rides == 1 ? " ride" : " rides");
  head += " of " + joined(selection.files, "");
  if (!selection.with_tags.empty())
    head += ", with " + joined(shown_filters(selection.with_tags), "");
  if (!selection.without_tags.empty()) {
    head += ", without " + joined(shown_filters(selection.without_tags), "");
  }
  // A given end of the range wins over the rides' dates: from 2025-01-01, with rides from
  // 2025-03-02 to 2025-06-30, reads `2025-01-01 to 2025-06-30`. An end stays empty only when it is
  // open and no selected ride has a date.
  std::optional<CalendarDate> from =
      selection.range.from ? selection.range.from : reading.first_date;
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
