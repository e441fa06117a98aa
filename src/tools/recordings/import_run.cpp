#include "tools/recordings/import_run.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tools/reports/ride_date.h"

#include "tools/recordings/comment_text.h"
#include "tools/recordings/import_tags.h"
#include "tools/recordings/recording_paths.h"
#include "tools/recordings/recording_reader.h"
#include "tools/recordings/sport.h"

namespace velotrak {

namespace {

// A path as the messages show it: control bytes as '?', so that no name
// can act on the terminal.
std::string shown(std::string_view path) {
  std::string text(path);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

// The one progress line on a terminal's standard error, rewritten in
// place: a carriage return, the text, and an erase to the end of the line.
class Progress {
 public:
  explicit Progress(ImportConsole& console) : console_(console), on_(console.error_is_terminal()) {}
  ~Progress() { clear(); }

  void show(std::size_t number, std::size_t total, std::string_view path) {
    if (!on_) return;
    std::string line = "reading " + std::to_string(number) + " of " + std::to_string(total) + ": " +
                       shown(base_name(path));
    // Within 79 columns, so that the line never wraps and the carriage
    // return always reaches its start: a character is a byte that does not
    // continue a UTF-8 sequence.
    std::size_t columns = 0, cut = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
      if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
      if (++columns > 79) {
        cut = i;
        break;
      }
    }
    line.resize(cut);
    console_.error("\r" + line + "\x1b[K");
    shown_ = true;
  }
  void clear() {
    if (!shown_) return;
    console_.error("\r\x1b[K");
    shown_ = false;
  }

 private:
  ImportConsole& console_;
  bool on_;
  bool shown_ = false;
};

// A ride read from a recording, waiting for its place in the data file.
struct PendingRide {
  double start_time;
  double distance_m;
  std::size_t recording;  // its index in the paths
  RecordingFormat format;
  RideRecord ride;
  std::string left_out;  // "its swim, run and transitions left out"
  RecordedRide figures;  // without its comment and notes
};

struct Counts {
  std::size_t added = 0, skipped = 0, failed = 0;
  std::size_t damaged_lines = 0;  // of the data file
};

std::string failure_line(const std::string& path, const ReadError& error) {
  std::string line = "velotrak: " + shown(path) + ": ";
  if (error.line > 0) line += "line " + std::to_string(error.line) + ": ";
  return line + error.reason + '\n';
}

std::string summary_line(const Counts& counts, bool dry_run) {
  const std::string added = std::to_string(counts.added);
  const std::string skipped = std::to_string(counts.skipped);
  const std::string failed = std::to_string(counts.failed) + " failed\n";
  if (dry_run) return added + " would be added, " + skipped + " would be skipped, " + failed;
  return added + " added, " + skipped + " skipped, " + failed;
}

// The first day a satellite receiver can date: GPS time began on
// 1980-01-06.
constexpr double first_satellite_day = 315964800.0;

// Why a ride's dates cannot be the device's: nothing when they can.
std::optional<std::string> wrong_clock(const RecordedRide& figures, const ImportOptions& options,
                                       const LocalZone& zone) {
  const CalendarDate day = local_date(zone, figures.start_time);
  bool wrong = figures.start_time < first_satellite_day || figures.points_share_one_time;
  if (options.now) {
    const std::int64_t today = day_number(local_date(zone, *options.now));
    wrong = wrong || day_number(day) > today + 1;
  }
  if (!wrong) return std::nullopt;
  return "the device's clock was wrong (" + iso_date_text(day) + ")";
}

// What one recording's lines say of the parts left out, when the reader
// did not say it: "its running left out".
std::string left_out_of(const RecordingOutcome& outcome) {
  std::vector<std::pair<std::string, std::size_t>> sports;
  for (const SkipReason& reason : outcome.skipped) {
    if (reason.is_sport) sports.emplace_back(reason.text, reason.count);
  }
  return left_out_note(sports);
}

// The line of a recording of which no ride is taken, after its path:
// " (running)", ", not an activity (settings)", " (swimming, running)".
std::string skip_reasons(const std::vector<SkipReason>& skipped) {
  if (!skipped.front().is_sport) return ", " + skipped.front().text;
  std::string text;
  for (const SkipReason& reason : skipped) {
    if (!reason.is_sport) continue;
    text += (text.empty() ? "" : ", ") + reason.text;
  }
  return " (" + text + ")";
}

// The rides of one recording into the rides waiting, all or none: false
// with the reason in the outcome's error when one cannot be a ride.
bool take_rides(RecordingOutcome& outcome, std::size_t index, const std::string& path,
                const ImportOptions& options, ImportHosts& hosts,
                std::deque<PendingRide>& pending) {
  const std::size_t before = pending.size();
  const std::string left_out = left_out_of(outcome);
  for (RecordedRide& figures : outcome.rides) {
    std::string why;
    if (const auto wrong = wrong_clock(figures, options, hosts.zone)) {
      why = *wrong;
    } else {
      std::string comment = comment_with_tags(
          !figures.comment.empty() ? figures.comment : comment_from_name(base_name(path)),
          import_tags(figures, options.unit, options.tags));
      std::optional<RideRecord> ride = ride_record_of(figures, options.unit, hosts.zone,
                                                      std::move(comment), why, options.date_order);
      if (ride) {
        // A ride of neither distance nor time is no ride.
        if (ride->trip_distance == 0.0f && ride->total_time == 0.0f) continue;
        std::string note = figures.left_out.empty() ? left_out : std::move(figures.left_out);
        figures.comment.clear();
        figures.left_out.clear();
        pending.push_back({figures.start_time, figures.distance_m, index, outcome.format,
                           std::move(*ride), std::move(note), std::move(figures)});
        continue;
      }
    }
    outcome.error = ReadError{0, why};
    pending.resize(before);
    return false;
  }
  if (pending.size() == before && outcome.skipped.empty())
    outcome.skipped.push_back(empty_recording);
  return true;
}

// Reads every recording: its rides into the rides waiting, its failure and
// why nothing of it is taken reported at once. The rides wait in a deque:
// it grows without copying them, so that many rides (a logger's dump of
// years) cost their own size and no more.
std::deque<PendingRide> read_recordings(const std::vector<std::string>& paths,
                                        const ImportOptions& options, ImportHosts& hosts,
                                        Counts& counts) {
  std::deque<PendingRide> pending;
  Progress progress(hosts.console);
  const char* skip_verb = options.dry_run ? ": would skip" : ": skipped";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    progress.show(i + 1, paths.size(), path);
    RecordingOutcome outcome = read_recording(path, hosts.files, hosts.zone, options.all_sports);
    if (!outcome.warnings.empty()) progress.clear();
    for (const std::string& warning : outcome.warnings) {
      hosts.console.error(failure_line(path, {0, warning}));
    }
    const std::size_t before = pending.size();
    if (!outcome.error) take_rides(outcome, i, path, options, hosts, pending);
    if (outcome.error) {
      progress.clear();
      hosts.console.error(failure_line(path, *outcome.error));
      ++counts.failed;
      continue;
    }
    if (pending.size() == before) {
      progress.clear();
      hosts.console.output(shown(path) + skip_verb + skip_reasons(outcome.skipped) + '\n');
      ++counts.skipped;
    }
  }
  return pending;
}

// The rides waiting in the order of their start times, rides of one time
// in the order read (as numbers: the rides themselves stay where they
// are).
std::vector<std::size_t> start_order(const std::deque<PendingRide>& pending) {
  std::vector<std::size_t> order(pending.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return pending[a].start_time < pending[b].start_time ||
           (pending[a].start_time == pending[b].start_time && a < b);
  });
  return order;
}

// For each ride waiting, the ride of this import that stands for it: itself,
// or the one it is the same ride as. Rides are met in start order and
// compared with the rides standing for others that started within the last
// minute, so that copies of one recording cost one comparison each.
std::vector<std::size_t> same_rides(const std::deque<PendingRide>& pending,
                                    const std::vector<std::size_t>& order) {
  std::vector<std::size_t> stands_for(pending.size());
  std::deque<std::size_t> recent;  // rides standing for others, by start
  const auto agree = [&](const PendingRide& a, const PendingRide& b) {
    return std::fabs(a.distance_m - b.distance_m) <= 0.05 * std::max(a.distance_m, b.distance_m);
  };
  for (const std::size_t i : order) {
    const PendingRide& ride = pending[i];
    while (!recent.empty() && ride.start_time - pending[recent.front()].start_time > 60.0) {
      recent.pop_front();
    }
    stands_for[i] = i;
    for (std::size_t& first : recent) {
      if (!agree(pending[first], ride)) continue;
      stands_for[i] = first;
      // The device's own figures stand for the ride: FIT, then TCX, GPX.
      if (ride.format < pending[first].format) {
        stands_for[first] = i;
        stands_for[i] = i;
        first = i;
      }
      break;
    }
    if (stands_for[i] == i && std::find(recent.begin(), recent.end(), i) == recent.end()) {
      recent.push_back(i);
    }
  }
  // A ride whose stand-in was replaced follows it to the one standing now.
  for (std::size_t i = 0; i < stands_for.size(); ++i) {
    while (stands_for[stands_for[i]] != stands_for[i]) stands_for[i] = stands_for[stands_for[i]];
  }
  return stands_for;
}

// What makes a ride of the data file the one of a recording, as texts:
// its date as a day (a date that cannot be read as itself), trip, time
// and, in the full key, maximum speed.
struct RideKeys {
  std::string full, short_key;
};

RideKeys keys_of(const RideRecord& ride, DateOrder order) {
  const std::optional<CalendarDate> date = read_ride_date(ride.date, order);
  const std::string day = date ? std::to_string(day_number(*date)) : "?" + ride.date;
  const std::string key = recording_key(ride);  // date, trip, time, max speed
  const std::size_t after_date = key.find('\n');
  const std::size_t before_max = key.rfind('\n');
  return {day + key.substr(after_date), day + key.substr(after_date, before_max - after_date)};
}

// The rides waiting that may already be in the data file, found by the
// keys of what the same recording gives in either unit and with the other
// choice of sports.
class KnownRides {
 public:
  KnownRides(const std::deque<PendingRide>& pending, const std::vector<std::size_t>& stands_for,
             const LocalZone& zone, DateOrder order)
      : order_(order) {
    for (std::size_t i = 0; i < pending.size(); ++i) {
      if (stands_for[i] != i) continue;
      for (const DistanceUnit unit : {DistanceUnit::kilometres, DistanceUnit::miles}) {
        std::string why;
        const RecordedRide& figures = pending[i].figures;
        if (auto ride = ride_record_of(figures, unit, zone, {}, why, order)) {
          full_.emplace(keys_of(*ride, order).full, i);
        }
        if (!figures.other_choice) continue;
        RecordedRide other = figures;
        other.distance_m = figures.other_choice->distance_m;
        other.time_s = figures.other_choice->time_s;
        other.start_time = figures.other_choice->start_time.value_or(figures.start_time);
        if (auto ride = ride_record_of(other, unit, zone, {}, why, order)) {
          other_.emplace(keys_of(*ride, order).short_key, i);
        }
      }
    }
  }
  // Calls `each` with every ride waiting that `ride` of the file is.
  template <typename Each>
  void find(const RideRecord& ride, Each each) const {
    if (full_.empty()) return;
    const RideKeys keys = keys_of(ride, order_);
    for (auto [it, end] = full_.equal_range(keys.full); it != end; ++it) each(it->second);
    for (auto [it, end] = other_.equal_range(keys.short_key); it != end; ++it) each(it->second);
  }

 private:
  DateOrder order_;
  std::unordered_multimap<std::string, std::size_t> full_, other_;
};

// A line of the report, written once the data file is closed.
struct ReportLine {
  bool error;
  std::string text;
};

// The words of a failure to store a ride: the host's reason without the
// file's name ("No space left on device").
std::string store_failure(const FatalError& error) {
  const std::string& reason = error.host_reason();
  const std::size_t colon = reason.rfind(": ");
  if (colon != std::string::npos) return reason.substr(colon + 2);
  return reason.empty() ? error.what() : reason;
}

// One pass over the rides already in the file: the last odometer, and the
// line of each ride waiting that the file holds.
Single read_data_file(ImportHosts& hosts, const KnownRides& known_rides,
                      std::vector<std::size_t>& known, std::vector<ReportLine>& report,
                      Counts& counts) {
  Single odometer = 0.0f;
  RideRecord ride;
  std::string damage;
  for (std::size_t line = 1; hosts.data.next(ride, damage); ++line) {
    if (!damage.empty()) {
      // A damaged line is named; the rides around it still count.
      report.push_back({true, damage});
      ++counts.damaged_lines;
      continue;
    }
    odometer = ride.odometer;
    known_rides.find(ride, [&](std::size_t i) {
      if (known[i] == 0) known[i] = line;
    });
  }
  return odometer;
}

// Takes the rides into the data file, in the order of their start times;
// the report of each, for after the file is closed.
void store_rides(std::deque<PendingRide>& pending, const std::vector<std::string>& paths,
                 const ImportOptions& options, ImportHosts& hosts, Counts& counts,
                 std::vector<ReportLine>& report) {
  const std::vector<std::size_t> order = start_order(pending);
  const std::vector<std::size_t> stands_for = same_rides(pending, order);
  const KnownRides known_rides(pending, stands_for, hosts.zone, options.date_order);
  std::vector<std::size_t> known(pending.size(), 0);  // the line that holds it

  ImportDataFile& data = hosts.data;
  data.open(!options.dry_run);
  Single odometer = read_data_file(hosts, known_rides, known, report, counts);
  const std::string add_verb = options.dry_run ? ": would add " : ": added ";
  const std::string skip_verb = options.dry_run ? ": would skip" : ": skipped";
  for (const std::size_t i : order) {
    PendingRide& next = pending[i];
    const std::string path = shown(paths[next.recording]);
    const std::string summary = ride_summary(next.ride, options.unit);
    if (stands_for[i] != i || known[i] != 0) {
      const std::string why =
          stands_for[i] != i
              ? "the same ride as " + shown(paths[pending[stands_for[i]].recording])
              : "already in " + options.data_file_name + ", line " + std::to_string(known[i]);
      report.push_back({false, path + skip_verb + " (" + why + ") " + summary + '\n'});
      ++counts.skipped;
      continue;
    }
    if (!chain_odometer(next.ride, odometer)) {
      report.push_back({true, failure_line(paths[next.recording], {0, "odometer out of range"})});
      ++counts.failed;
      continue;
    }
    try {
      if (!options.dry_run) data.append(next.ride);
    } catch (const FatalError& error) {
      report.push_back({false, path + ": not added (" + store_failure(error) + ")\n"});
      ++counts.failed;
      continue;
    }
    odometer = next.ride.odometer;
    const std::string note = next.left_out.empty() ? "" : "  (" + next.left_out + ")";
    report.push_back(
        {false, path + add_verb + ride_summary(next.ride, options.unit) + note + '\n'});
    ++counts.added;
  }
  data.close();
}
}  // namespace

int run_import(const std::vector<std::string>& arguments, const ImportOptions& options,
               ImportHosts& hosts) {
  Counts counts;
  const std::vector<std::string> paths = recording_paths(
      arguments, hosts.folders, [&](const std::string& path, const std::string& why) {
        hosts.console.error(failure_line(path, {0, why}));
        ++counts.failed;
      });
  std::deque<PendingRide> pending = read_recordings(paths, options, hosts, counts);
  if (!pending.empty()) {
    // The report waits until the data file is closed and its lock given
    // back: a reader of the output that does not read never holds it.
    std::vector<ReportLine> report;
    std::optional<std::string> failure;
    try {
      store_rides(pending, paths, options, hosts, counts, report);
    } catch (const FatalError& error) {
      failure = hosts.data.failure_line(error);
    }
    for (const ReportLine& line : report) {
      if (line.error) {
        hosts.console.error(line.text);
      } else {
        hosts.console.output(line.text);
      }
    }
    if (failure) {
      hosts.console.error(*failure);
      return 1;
    }
  }
  hosts.console.output(summary_line(counts, options.dry_run));
  return counts.failed > 0 || counts.damaged_lines > 0 ? 1 : 0;
}

}  // namespace velotrak
