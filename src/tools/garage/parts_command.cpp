/*
 * Turns the parts command line into options and runs one of two jobs: adding a line to the garage,
 * or listing the wear of its parts. parts_options decides which by the first operand and refuses
 * options that belong to the other job; run_parts then follows options.add. Adding checks the
 * entry and its bike before the garage is written to. Listing reads the garage, picks the data
 * files, feeds their rides to GarageRides and prints the result of garage_wear as text or JSON.
 * Refused input when adding gives 2; a garage that cannot be read or written gives 1.
 */
#include "tools/garage/parts_command.h"

#include <algorithm>
#include <cstddef>

#include "data/file_names.h"
#include "tools/garage/garage_check.h"
#include "tools/garage/garage_store.h"
#include "tools/garage/garage_wear.h"
#include "tools/garage/parts_report.h"
#include "tools/reports/output_text.h"
#include "tools/reports/ride_date.h"
#include "tools/reports/ride_set.h"
#include "tools/reports/selection_options.h"
#include "tools/rider_settings.h"

namespace velotrak {

namespace {

constexpr Choice<PartsFormat> kFormats[] = {{"text", PartsFormat::text},
                                            {"json", PartsFormat::json}};
// Taken from the same table that choose reads, so the texts shown for --format and the values
// accepted stay in step.
constexpr auto kFormatTexts = choice_texts(kFormats);

// One table serves both jobs. Which options go with which job is checked in addition_of and
// parts_options, so a new option that suits one job needs a check in the other.
constexpr OptionEntry kOptions[] = {
    {"--format", 0, "FORMAT", kFormatTexts, "text (the default) or json"},
    {"--bike", 0, "NAME", {}, "only the parts of the bike NAME"},
    kTagOption,
    kNoTagOption,
    {"--garage", 0, "FILE", {}, "the garage (default: the garage setting, else Garage.txt)"},
    {"--every", 0, "N UNIT", {}, "add: the service interval (3000 km, 100 h, 6 months)"},
    {"--date", 0, "DATE", {}, "add: the day it happened (default today)"},
    kHelpOption,
};

// Compared with the first operand exactly, so a data file of this name in first place is taken as
// the word.
constexpr std::string_view kAdd = "add";

UsageError add_error(std::string_view message) {
  return UsageError{"velotrak: parts add: " + std::string(message)};
}

// --every's value, "3000 km" or "3000km", or "3000" with the unit as the
// last operand (`--every 3000 km`), which is then taken from `operands`.
std::variant<ServiceInterval, UsageError> every_option(std::string_view value,
                                                       std::vector<std::string>& operands) {
  // The value is split at the first character that cannot be in a number: "3000km" gives "3000"
  // and "km", "3000 km" the same once the blank is dropped, and "3000" leaves the unit empty. "km"
  // leaves the amount empty and is refused.
  std::string_view amount = value, unit;
  // A sign belongs to the number, so that "-5" is read as one (and refused
  // as no number above 0) rather than as a unit.
  const std::size_t end = value.find_first_not_of("+-0123456789.,");
  if (end != std::string_view::npos) {
    amount = value.substr(0, end);
    unit = value.substr(end);
    // For "3000 " no other character is found, and min turns npos into the length; removing more
    // than the view holds would be undefined.
    unit.remove_prefix(std::min(unit.find_first_not_of(' '), unit.size()));
  }
  if (amount.empty()) {
    return add_error("the interval '" + std::string(value) +
                     "' is no number above 0: --every 3000 km");
  }
  // Owns the text that unit views after the operand is popped, so it has to outlive the call to
  // read_interval.
  std::string last;
  // At least three operands are needed, so that BIKE and PART are never taken for the unit:
  // "BIKE.91 chain km" gives up "km", while "BIKE.91 chain" ends in the error about the unit.
  if (unit.empty() && operands.size() >= 3) {
    last = operands.back();
    operands.pop_back();
    unit = last;
  }
  if (unit.empty()) return add_error("--every needs a unit: --every 3000 km");
  auto interval = read_interval(amount, unit);
  if (const auto* why = std::get_if<std::string>(&interval)) return add_error(*why);
  return std::get<ServiceInterval>(interval);
}

std::variant<PartsAddition, UsageError> addition_of(const CommandLine& line, DateOrder order) {
  for (const std::string_view option : {"--format", "--bike", "--tag", "--no-tag"}) {
    if (line.has(option)) return add_error("'" + std::string(option) + "' is for the listing");
  }
  // Drops the word "add" itself, which the caller has already found in front. A copy is needed
  // because every_option may take the unit from its end.
  std::vector<std::string> operands(line.operands.begin() + 1, line.operands.end());
  PartsAddition add;
  // Comes before the operands are counted and WHAT is joined; otherwise the "km" of `--every 3000
  // km` would end up in the part's description.
  if (line.has("--every")) {
    const auto every = every_option(line.value("--every", ""), operands);
    if (const auto* error = std::get_if<UsageError>(&every)) return *error;
    add.every = std::get<ServiceInterval>(every);
  }
  if (operands.size() < 2) return add_error("BIKE PART [WHAT] expected");
  add.bike = operands[0];
  add.part = operands[1];
  // WHAT may come in several words.
  for (std::size_t i = 2; i < operands.size(); ++i) add.what += (i > 2 ? " " : "") + operands[i];
  if (add.what.find_first_of("\r\n") != std::string::npos) {
    return add_error("the text cannot hold a line end (a line of the garage is one entry)");
  }
  // The garage separates its words by blanks, so a blank in the bike's name would make the rest of
  // the name read as the part.
  if (add.bike.empty() || add.bike.find_first_of(" \t\r\n") != std::string::npos ||
      add.bike.starts_with('#')) {
    return add_error("the bike '" + add.bike +
                     "' is no word (a data file's name or a bike: tag's value)");
  }
  if (!is_part_name(add.part)) {
    return add_error("the part '" + add.part +
                     "' is no word (a letter, then letters, digits, '-', '_')");
  }
  // Parts are matched without regard to case, and written in lower case.
  for (char& c : add.part) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  // Without --date the date stays empty, and run_add puts in today.
  if (line.has("--date")) {
    const std::string date = line.value("--date", "");
    add.date = read_ride_date(date, order);
    if (!add.date) return add_error("the date '" + date + "' cannot be read (YYYY-MM-DD)");
  }
  return add;
}

std::string garage_of(const PartsOptions& options, const RiderSettings& settings) {
  // An explicit --garage wins over the setting and over the place of the data files.
  if (options.garage) return *options.garage;
  return garage_path(settings, options.files_named ? options.selection.files.front()
                                                   : std::string(kDefaultFileName));
}

// What check would say of the line's bike: nothing when it names a data
// file beside the garage (or one that it names already) or a bike: tag of
// their rides. A garage that cannot be read is left to the append to name.
std::optional<std::string> bike_error(FileHost& files, const std::string& garage,
                                      const GarageEntry& entry, DateOrder order) {
  const GarageText text = read_garage_text(files, garage);
  std::vector<GarageEntry> entries;
  if (text.status == GarageText::Status::read) entries = read_garage(text.bytes, order).entries;
  // The new entry joins the ones already there, so a data file named by the new bike is among the
  // files looked at even before the garage mentions it.
  entries.push_back(entry);
  return unknown_bike_error(files, garage_files(files, garage, entries), entry.bike, order);
}

int run_add(const PartsOptions& options, const PartsAddition& add, CommandHost& host) {
  // The line number stays 0 because the entry has not come from a file.
  const GarageEntry entry{0,        add.date.value_or(host.today()), add.bike, add.part, add.what,
                          add.every};
  if (entry.date > host.today()) {
    host.write_error("velotrak: parts add: the date " + iso_date_text(entry.date) +
                     " is after today\n");
    return 2;
  }
  // The text is made before the bike is checked and the garage opened for appending, so an entry
  // that cannot be written leaves the garage as it was.
  const std::optional<std::string> line = garage_line_text(entry);
  if (!line) {
    host.write_error(
        "velotrak: parts add: the text cannot be written so that it reads back "
        "(a double quote at its start or with an interval's words at its end)\n");
    return 2;
  }
  const std::string garage = garage_of(options, options.settings);
  if (const auto error = bike_error(host.files(), garage, entry, options.settings.date_order)) {
    host.write_error("velotrak: parts add: " + *error + "\n");
    return 2;
  }
  if (const auto failure = append_garage_line(host.files(), garage, *line)) {
    host.write_error(*failure);
    return 1;
  }
  std::string out;
  // The line's own line end is cut off here, and one is added after the text has been made
  // printable.
  append_printable(out, garage + ": added " + line->substr(0, line->size() - 1),
                   host.locale_is_utf8());
  host.write_output(out + "\n");
  return 0;
}

// The garage's entries, its unreadable lines named on standard error;
// nothing when it cannot be read at all.
std::optional<GarageReading> garage_entries(CommandHost& host, const std::string& garage,
                                            const RiderSettings& settings) {
  const GarageText text = read_garage_text(host.files(), garage);
  // A missing garage is told apart from one that fails to open, because the user can begin it with
  // the command the message names.
  if (text.status == GarageText::Status::missing) {
    host.write_error("velotrak: " + garage +
                     ": No such file (velotrak parts add BIKE PART begins one)\n");
    return std::nullopt;
  }
  if (text.status == GarageText::Status::failed) {
    host.write_error(text.failure);
    return std::nullopt;
  }
  GarageReading reading = read_garage(text.bytes, settings.date_order);
  // An unreadable line does not stop the listing: the other entries are still used, and run_list
  // returns 1 at the end because errors is not empty.
  for (const GarageError& error : reading.errors) {
    host.write_error("velotrak: " + garage + ": line " + std::to_string(error.line) + ": " +
                     error.message + "\n");
  }
  return reading;
}

int run_list(const PartsOptions& options, CommandHost& host) {
  const RiderSettings& settings = options.settings;
  const std::string garage = garage_of(options, settings);
  std::optional<GarageReading> reading = garage_entries(host, garage, settings);
  if (!reading) return 1;
  std::vector<GarageEntry>& entries = reading->entries;
  // Filtering comes before the files are chosen and GarageRides is built, so the other bikes add
  // no data files and their rides are not summed. The reading's errors are not filtered: an
  // unreadable line still makes the result 1.
  if (options.bike) {
    std::erase_if(
        entries, [&](const GarageEntry& e) { return !equal_ignoring_case(e.bike, *options.bike); });
    // An empty garage is an error just when a bike was asked for; without --bike the report goes
    // on with no bikes.
    if (entries.empty()) {
      host.write_error("velotrak: parts: no bike '" + *options.bike + "' in " + garage + "\n");
      return 1;
    }
  }
  RideSelection selection = options.selection;
  // With no files on the command line, the garage's own bikes say which data files to read; files
  // that were named are used as given.
  if (!options.files_named) selection.files = garage_files(host.files(), garage, entries);
  // Built from the same filtered entries that garage_wear gets below; a bike missing here would
  // have no rides and no place in the report.
  GarageRides rides(entries);
  const SelectionReading read = read_selected_rides(
      host, selection, settings, [&](const LoggedRide& ride) { rides.add(ride); });
  const std::vector<BikeWear> bikes = garage_wear(entries, rides, host.today(), settings.units);
  const PartsHead head{selection_head(selection, read), garage, host.today(), settings.units};
  std::string out;
  if (options.format == PartsFormat::json) {
    append_parts_json(out, head, selection, bikes);
  } else {
    append_parts_text(out, head, bikes, host.locale_is_utf8());
  }
  host.write_output(out);
  // The report is printed even after a partial reading, and the exit status tells a script that
  // something was left out.
  return read.ok() && reading->errors.empty() ? 0 : 1;
}

}  // namespace

const CommandEntry kPartsCommand{
    "parts",  "[FILE]... | add BIKE PART [WHAT]",
    0,        kAnyNumber,
    kOptions, "the parts on the bikes of the garage, their wear and when they are due"};

std::variant<PartsOptions, UsageError> parts_options(const CommandLine& line,
                                                     const RiderSettings& settings) {
  PartsOptions options;
  options.settings = settings;
  // Read ahead of the split because both jobs use it.
  if (line.has("--garage")) options.garage = line.value("--garage", "");
  // The add branch returns from here, so format, bike and selection are not read for it;
  // addition_of has refused those options by then.
  if (!line.operands.empty() && line.operands.front() == kAdd) {
    auto add = addition_of(line, settings.date_order);
    if (auto* error = std::get_if<UsageError>(&add)) return std::move(*error);
    options.add = std::move(std::get<PartsAddition>(add));
    return options;
  }
  // The counterpart of the check in addition_of: an option for adding is refused, rather than
  // passed over, in a listing.
  for (const std::string_view option : {"--every", "--date"}) {
    if (line.has(option)) {
      return UsageError{"velotrak: parts: '" + std::string(option) + "' is for 'parts add'"};
    }
  }
  const auto format = choose(kFormats, "--format", line.value("--format", "text"));
  if (const auto* error = std::get_if<UsageError>(&format)) return *error;
  options.format = std::get<PartsFormat>(format);
  if (line.has("--bike")) options.bike = line.value("--bike", "");
  auto selection = selection_options(line, settings);
  if (auto* error = std::get_if<UsageError>(&selection)) return std::move(*error);
  options.selection = std::move(std::get<RideSelection>(selection));
  // Kept apart from the selection so that run_list knows whether to work out the files from the
  // garage.
  options.files_named = !line.operands.empty();
  return options;
}

int run_parts(const PartsOptions& options, CommandHost& host) {
  return options.add ? run_add(options, *options.add, host) : run_list(options, host);
}

std::vector<std::string> garage_files(FileHost& files, const std::string& garage,
                                      const std::vector<GarageEntry>& entries) {
  std::vector<std::string> found;
  const std::string folder(folder_of(garage));
  for (const GarageEntry& entry : entries) {
    // A bike may be a tag's value instead of a file's name; one that cannot be a file name is
    // skipped without touching the disk.
    if (!is_valid_file_name(entry.bike)) continue;
    const std::string path = folder + entry.bike;
    // The default file starts out as known because it is dealt with after the loop; the files
    // found so far are compared too, so a bike with ten entries is looked for on disk once at most
    // if its file exists.
    bool known = same_file_name(path, kDefaultFileName);
    for (const std::string& file : found) known = known || same_file_name(file, path);
    if (!known && data_file_exists(files, path)) found.push_back(path);
  }
  const std::string main_file(kDefaultFileName);
  // The default file goes first when it exists, and also when nothing else was found, so the list
  // is never empty.
  if (found.empty() || data_file_exists(files, main_file)) found.insert(found.begin(), main_file);
  return found;
}

}  // namespace velotrak
