#include "tools/recordings/import_run.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "tools/recordings/comment_text.h"
#include "tools/recordings/recording_paths.h"
#include "tools/recordings/recording_reader.h"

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
  std::size_t recording;  // its index in the paths
  RideRecord ride;
};

// The rides waiting, found by their recording_key: a hash of each key
// leads to the rides that may have it, and the key itself tells them apart,
// so that the index costs two words per ride, not a copy of each key. The
// hashes of their dates let the rides of other days in the file pass at a
// glance.
class KeyIndex {
 public:
  explicit KeyIndex(const std::deque<PendingRide>& pending) : pending_(pending) {
    by_key_.reserve(pending.size());
    dates_.reserve(pending.size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
      by_key_.emplace_back(hash(recording_key(pending[i].ride)), i);
      dates_.push_back(hash(pending[i].ride.date));
    }
    std::sort(by_key_.begin(), by_key_.end());
    std::sort(dates_.begin(), dates_.end());
  }

  bool may_hold_date(const std::string& date) const {
    return std::binary_search(dates_.begin(), dates_.end(), hash(date));
  }
  // Calls `each` with every ride of this key, in the order they wait.
  template <typename Each>
  void find(const std::string& key, Each each) const {
    const std::size_t wanted = hash(key);
    auto it = std::lower_bound(by_key_.begin(), by_key_.end(),
                               std::pair<std::size_t, std::size_t>(wanted, 0));
    for (; it != by_key_.end() && it->first == wanted; ++it) {
      if (recording_key(pending_[it->second].ride) == key) each(it->second);
    }
  }

 private:
  static std::size_t hash(const std::string& text) { return std::hash<std::string>()(text); }
  const std::deque<PendingRide>& pending_;
  std::vector<std::pair<std::size_t, std::size_t>> by_key_;  // (hash of the key, ride)
  std::vector<std::size_t> dates_;                           // hashes of the dates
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

// Reads every recording: its rides into the rides waiting, its failure and
// what was left out of it reported at once. The rides wait in a deque: it
// grows without copying them, so that many rides (a logger's dump of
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

    // The rides of a recording go in together or not at all.
    const std::size_t before = pending.size();
    for (const RecordedRide& figures : outcome.rides) {
      std::string why;
      std::string comment =
          !figures.comment.empty() ? figures.comment : comment_from_name(base_name(path));
      std::optional<RideRecord> ride =
          ride_record_of(figures, options.unit, hosts.zone, std::move(comment), why);
      if (!ride) {
        outcome.error = ReadError{0, why};
        pending.resize(before);
        break;
      }
      pending.push_back({figures.start_time, i, std::move(*ride)});
    }
    if (outcome.error) {
      progress.clear();
      hosts.console.error(failure_line(path, *outcome.error));
      ++counts.failed;
      continue;
    }
    if (!outcome.skipped.empty()) progress.clear();
    for (const SkipReason& reason : outcome.skipped) {
      hosts.console.output(
          shown(path) + skip_verb +
          (reason.is_sport ? " (" + reason.text + ")\n" : ", " + reason.text + '\n'));
      ++counts.skipped;
    }
  }
  return pending;
}

// Takes the rides into the data file, in the order of their start times.
void store_rides(std::deque<PendingRide>& pending, const std::vector<std::string>& paths,
                 const ImportOptions& options, ImportHosts& hosts, Counts& counts) {
  // The order of their start times, rides of one time in the order read
  // (as numbers: the rides themselves stay where they are).
  std::vector<std::size_t> order(pending.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return pending[a].start_time < pending[b].start_time ||
           (pending[a].start_time == pending[b].start_time && a < b);
  });
  const KeyIndex waiting(pending);

  ImportDataFile& data = hosts.data;
  data.open(!options.dry_run);
  // One pass over the rides already there: the last odometer, and which of
  // the rides waiting they hold.
  Single odometer = 0.0f;
  std::vector<bool> known(pending.size(), false);
  RideRecord ride;
  std::string damage;
  while (data.next(ride, damage)) {
    if (!damage.empty()) {
      // A damaged line is named; the rides around it still count.
      hosts.console.error(damage);
      ++counts.damaged_lines;
      continue;
    }
    odometer = ride.odometer;
    if (!waiting.may_hold_date(ride.date)) continue;
    waiting.find(recording_key(ride), [&](std::size_t i) { known[i] = true; });
  }

  const std::string add_verb = options.dry_run ? ": would add " : ": added ";
  const std::string skip_verb = options.dry_run ? ": would skip" : ": skipped";
  std::vector<bool> added(pending.size(), false);
  for (const std::size_t i : order) {
    PendingRide& next = pending[i];
    const std::string path = shown(paths[next.recording]);
    bool twice = false;
    waiting.find(recording_key(next.ride), [&](std::size_t j) { twice = twice || added[j]; });
    if (known[i] || twice) {
      const std::string why =
          known[i] ? " (already in " + options.data_file_name + ") " : " (twice in this import) ";
      hosts.console.output(path + skip_verb + why + ride_summary(next.ride, options.unit) + '\n');
      ++counts.skipped;
      continue;
    }
    if (!chain_odometer(next.ride, odometer)) {
      hosts.console.error(failure_line(paths[next.recording], {0, "odometer out of range"}));
      ++counts.failed;
      continue;
    }
    if (!options.dry_run) data.append(next.ride);
    odometer = next.ride.odometer;
    added[i] = true;
    hosts.console.output(path + add_verb + ride_summary(next.ride, options.unit) + '\n');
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
    try {
      store_rides(pending, paths, options, hosts, counts);
    } catch (const FatalError& error) {
      hosts.console.error(hosts.data.failure_line(error));
      return 1;
    }
  }
  hosts.console.output(summary_line(counts, options.dry_run));
  return counts.failed > 0 || counts.damaged_lines > 0 ? 1 : 0;
}

}  // namespace velotrak
