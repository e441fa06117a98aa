#include "tools/recordings/import_run.h"

#include <unordered_set>

#include "tools/recordings/recording_reader.h"

namespace velotrak {

namespace {

// What makes two rides the same recording, as one text.
std::string recording_key(const RideRecord& ride) {
  return ride.date + '\n' + file_form(ride.trip_distance) + '\n' + file_form(ride.total_time);
}

// The comment of a track: from its first name that gives a non-empty
// comment, else from the file's base name.
std::string track_comment(const TrackResult& track, const std::string& path) {
  for (const std::string* name : {&track.name, &track.second_name}) {
    std::string comment = comment_from_name(*name);
    if (!comment.empty()) return comment;
  }
  return comment_from_name(base_name(path));
}

std::string error_line(const std::string& path, const ReadError& error) {
  std::string line = "velotrak: " + path + ": ";
  if (error.line > 0) line += "line " + std::to_string(error.line) + ": ";
  return line + error.reason + '\n';
}

}  // namespace

int run_import(const std::vector<std::string>& paths, const ImportOptions& options,
               RideSource& existing, RideSink& sink, ChunkReader& files, GpsbabelRunner& gpsbabel,
               ImportReport& report) {
  std::vector<RecordingContent> contents;
  contents.reserve(paths.size());
  std::unordered_set<std::string> candidates;
  for (const std::string& path : paths) {
    contents.push_back(read_recording(path, files, gpsbabel));
    for (const TrackResult& track : contents.back().tracks) {
      candidates.insert(recording_key(ride_from_track(track.summary, options.unit, 0.0f, {})));
    }
  }

  // One pass over the data file: its last odometer, and which of the
  // recordings it holds already.
  Single odometer = 0.0f;
  std::unordered_set<std::string> known;
  if (!candidates.empty()) {
    RideRecord ride;
    while (existing.next(ride)) {
      odometer = ride.odometer;
      std::string key = recording_key(ride);
      if (candidates.count(key) != 0) known.insert(std::move(key));
    }
  }

  int status = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const RecordingContent& content = contents[i];
    if (!content.ok) {
      report.errors += error_line(paths[i], content.error);
      status = 1;
      continue;
    }
    for (const TrackResult& track : content.tracks) {
      const RideRecord ride =
          ride_from_track(track.summary, options.unit, odometer, track_comment(track, paths[i]));
      std::string key = recording_key(ride);
      if (known.count(key) != 0) {
        report.output += "skipped (already in " + options.data_file_name + ") " +
                         ride_summary(ride, options.unit) + '\n';
        continue;
      }
      if (!options.dry_run) sink.append(ride);
      known.insert(std::move(key));
      odometer = ride.odometer;
      report.output += "added " + ride_summary(ride, options.unit) + '\n';
    }
  }
  return status;
}

}  // namespace velotrak
