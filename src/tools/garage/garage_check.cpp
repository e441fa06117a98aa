/*
 * Checks the lines of a garage against the bikes and rides found in the data files.
 * check_garage_text does the work: it parses the text, gathers the known bikes, collects findings
 * and puts them in line order. check_garage and check_edited_garage supply the text, settings and
 * files for it; the first also asks for wear warnings, the second leaves them out.
 * unknown_bike_error uses the same knowledge of bikes for a single name.
 */
#include "tools/garage/garage_check.h"

#include <algorithm>
#include <variant>

#include "data/file_names.h"
#include "tools/garage/garage_store.h"
#include "tools/garage/garage_wear.h"
#include "tools/garage/parts_command.h"
#include "tools/garage/parts_report.h"
#include "tools/reports/ride_date.h"
#include "tools/reports/ride_set.h"
#include "tools/ride_reading.h"
#include "tools/ride_tags.h"

namespace velotrak {

namespace {

struct Finding {
  std::uint64_t line = 0;
  bool error = true;
  std::string message;
};

// The bikes of the data files (each file's name, and its rides' bike:
// tags) and their rides, read without a word on standard error: check
// names the damage of its own file, and a file it does not check is no
// finding of the garage.
struct KnownBikes {
  std::vector<std::string> names;
  GarageRides rides;

  explicit KnownBikes(const std::vector<GarageEntry>& entries) : rides(entries) {}

  // Keeps the first spelling met: after "Tandem", a tag "tandem" adds nothing.
  void know(std::string_view bike) {
    for (const std::string& name : names) {
      if (equal_ignoring_case(name, bike)) return;
    }
    names.emplace_back(bike);
  }
  bool knows(std::string_view bike) const {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return equal_ignoring_case(name, bike); });
  }

  void read(FileHost& files, const std::string& file, DateOrder order) {
    // Saves a search through the names while rides in a row carry the same tag. Tags a, a, b, a
    // call know three times, and know drops the repeated a.
    std::string last_tag;
    const RideReading reading = read_ride_lines(
        files, file,
        [&](const FileLine& line) {
          const std::optional<std::string> tag = tag_value(line.ride.comments, "bike");
          // A ride without a tag counts for the bike that the file is named after.
          const std::string_view bike = tag ? std::string_view(*tag) : file_bike_name(file);
          if (tag && *tag != last_tag) {
            know(*tag);
            last_tag = *tag;
          }
          rides.add(bike, read_ride_date(line.ride.date, order),
                    static_cast<double>(line.ride.trip_distance),
                    static_cast<double>(line.ride.total_time));
        },
        [](std::string_view) {});
    // A file that could not be opened does not make its name known. One that failed later does,
    // since it is there and its name is enough.
    if (!reading.failure || !reading.failure->at_open) know(file_bike_name(file));
  }
};

void add_wear_warnings(std::vector<Finding>& findings, const std::vector<GarageEntry>& entries,
                       const GarageRides& rides, CalendarDate today, Units units) {
  for (const BikeWear& bike : garage_wear(entries, rides, today, units)) {
    for (const PartWear& wear : bike.parts) {
      // Parts in any other state are passed over; the warning goes on the line of the part's
      // current entry.
      if (wear.state != PartState::due && wear.state != PartState::over) continue;
      findings.push_back({wear.current.line, false,
                          bike.bike + " " + wear.part + ": " + part_due_text(wear, units)});
    }
  }
}

std::string unknown_bike_text(std::string_view bike) {
  return "the bike '" + std::string(bike) + "' names no data file and no bike: tag";
}

std::string plural(std::size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace

// "entry" is worded apart because plural only adds an s.
std::string GarageFindings::report() const {
  return text + garage + ": " + (entries == 1 ? "1 entry" : std::to_string(entries) + " entries") +
         ", " + plural(errors, "error") + ", " + plural(warnings, "warning") + "\n";
}

GarageFindings check_garage_text(std::string_view text, std::string_view garage,
                                 const RiderSettings& settings, CommandHost& host,
                                 const std::vector<std::string>& files, bool wear) {
  const GarageReading reading = read_garage(text, settings.date_order);
  KnownBikes known(reading.entries);
  for (const std::string& file : files) {
    // A data file given as "-" is skipped, so it adds neither a name nor rides.
    if (file != "-") known.read(host.files(), file, settings.date_order);
  }
  std::vector<Finding> findings;
  for (const GarageError& error : reading.errors)
    findings.push_back({error.line, true, error.message});
  const CalendarDate today = host.today();
  // The two tests are independent, so one line can get both errors. Lines that could not be parsed
  // are no entries and already have their error from above.
  for (const GarageEntry& entry : reading.entries) {
    if (entry.date > today) {
      findings.push_back(
          {entry.line, true, "the date " + iso_date_text(entry.date) + " is after today"});
    }
    if (!known.knows(entry.bike)) {
      findings.push_back({entry.line, true, unknown_bike_text(entry.bike)});
    }
  }
  if (wear) add_wear_warnings(findings, reading.entries, known.rides, today, settings.units);
  // The sort must be stable: findings on the same line stay as gathered, the date first, then the
  // bike, then the wear.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  GarageFindings result;
  result.garage = std::string(garage);
  result.entries = reading.entries.size();
  for (const Finding& finding : findings) {
    // The condition picks the counter itself, so exactly one of the two goes up for each finding.
    ++(finding.error ? result.errors : result.warnings);
    result.text += std::string(garage) + ":" + std::to_string(finding.line) +
                   (finding.error ? ": error: " : ": warning: ") + finding.message + "\n";
  }
  return result;
}

std::optional<GarageFindings> check_garage(CommandHost& host, const std::string& data_file,
                                           const RiderSettings& rider) {
  // For "-" there is no folder to look in, so without the garage setting the path is plain
  // "Garage.txt".
  const std::string garage = garage_path(rider, data_file == "-" ? std::string() : data_file);
  const GarageText text = read_garage_text(host.files(), garage);
  if (text.status == GarageText::Status::missing) return std::nullopt;
  if (text.status == GarageText::Status::failed) {
    host.write_error(text.failure);
    // Stands for no entries, one error and no warnings. The text is empty because the failure has
    // just been written.
    return GarageFindings{garage, "", 0, 1, 0};
  }
  const GarageReading reading = read_garage(text.bytes, rider.date_order);
  // This first parse serves only to learn which data files the entries need; check_garage_text
  // parses the text again.
  std::vector<std::string> files = garage_files(host.files(), garage, reading.entries);
  // The data file is added only if the list lacks it, or its rides would be counted twice.
  if (std::none_of(files.begin(), files.end(),
                   [&](const std::string& file) { return same_file_name(file, data_file); })) {
    files.push_back(data_file);
  }
  return check_garage_text(text.bytes, garage, rider, host, files, true);
}

std::uint64_t check_edited_garage(std::string_view garage, std::string_view text,
                                  CommandHost& host) {
  const auto settings = read_settings(host);
  if (const auto* error = std::get_if<std::string>(&settings)) {
    host.write_error(*error);
    // No line was checked, but 1 keeps the caller from taking the result for a garage without
    // errors.
    return 1;
  }
  const RiderSettings& rider = std::get<SettingsReading>(settings).settings;
  const GarageReading reading = read_garage(text, rider.date_order);
  const std::vector<std::string> files =
      garage_files(host.files(), std::string(garage), reading.entries);
  const GarageFindings findings = check_garage_text(text, garage, rider, host, files, false);
  if (findings.errors == 0) return 0;
  host.write_error(findings.report());
  return findings.errors;
}

std::optional<std::string> unknown_bike_error(FileHost& files,
                                              const std::vector<std::string>& data_files,
                                              std::string_view bike, DateOrder order) {
  // There are no entries to measure wear for; only the names matter here.
  KnownBikes known({});
  // Files named after the bike are tried first, so that the usual case need not read all the
  // others. If such a file cannot be opened, the search goes on below.
  for (const std::string& file : data_files) {
    // A file of that name is enough; its rides are read only for tags.
    if (equal_ignoring_case(file_bike_name(file), bike)) {
      known.read(files, file, order);
      if (known.knows(bike)) return std::nullopt;
    }
  }
  // Now the bike can only be known by a tag, so all files are read. Reading one a second time does
  // no harm, as know drops repeated names and the rides go unused.
  for (const std::string& file : data_files) known.read(files, file, order);
  if (known.knows(bike)) return std::nullopt;
  return unknown_bike_text(bike);
}

std::string garage_line_damage(std::string_view line) {
  const GarageLine read = read_garage_line(line, DateOrder::month_first);
  const auto* why = std::get_if<std::string>(&read);
  // Blank lines and comments hold no error text, so they come back empty like a good entry.
  return why != nullptr ? *why : std::string();
}

}  // namespace velotrak
