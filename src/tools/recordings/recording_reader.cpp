#include "tools/recordings/recording_reader.h"

#include <new>
#include <optional>

#include "tools/recordings/content_kind.h"
#include "tools/recordings/fit_reader.h"
#include "tools/recordings/fit_rides.h"
#include "tools/recordings/gzip_stream.h"
#include "tools/recordings/track_reader.h"

namespace velotrak {

namespace {

// The content of a recording: the file's bytes, inflated when they are
// gzipped, and what kind of content they are, told from their first bytes.
class ContentStream {
 public:
  explicit ContentStream(ChunkReader& files) : files_(files) {}
  ~ContentStream() { files_.close(); }
  ContentStream(const ContentStream&) = delete;
  ContentStream& operator=(const ContentStream&) = delete;

  // Opens the recording and looks at its first bytes; nothing, or why it
  // cannot be read.
  std::optional<ReadError> open(const std::string& path) {
    std::string error;
    if (!files_.open(path, error)) return ReadError{0, error};
    if (!read_head(
            head_,
            [this](std::string_view& chunk, std::string& why) { return files_.next(chunk, why); },
            error)) {
      return ReadError{0, error};
    }
    if (head_.empty()) return ReadError{0, "empty file"};
    kind_ = detect_content(first_bytes(head_));
    if (kind_ == ContentKind::gzip) {
      gzip_.emplace(
          [this](std::string_view& chunk, std::string& why) { return file_bytes(chunk, why); });
      std::string inner;
      if (!read_head(
              inner,
              [this](std::string_view& chunk, std::string& why) { return gzip_->next(chunk, why); },
              error)) {
        return ReadError{0, error};
      }
      inner_head_ = std::move(inner);
      kind_ = detect_content(first_bytes(inner_head_));
    }
    if (kind_ != ContentKind::xml && kind_ != ContentKind::fit) {
      return ReadError{1, "unknown format"};
    }
    return std::nullopt;
  }

  ContentKind kind() const { return kind_; }

  // The next chunk of the content, empty at its end.
  bool next(std::string_view& chunk, std::string& error) {
    if (!gzip_) return file_bytes(chunk, error);
    if (!inner_given_) {
      inner_given_ = true;
      if (!inner_head_.empty()) {
        chunk = inner_head_;
        return true;
      }
    }
    return gzip_->next(chunk, error);
  }

 private:
  // The bytes the content is told by: the same however the chunks fell.
  static std::string_view first_bytes(const std::string& head) {
    return std::string_view(head).substr(0, content_head_size);
  }

  // Whole chunks into `head` until it holds content_head_size bytes or the
  // source ends.
  template <typename Source>
  static bool read_head(std::string& head, Source source, std::string& error) {
    while (head.size() < content_head_size) {
      std::string_view chunk;
      if (!source(chunk, error)) return false;
      if (chunk.empty()) break;
      head.append(chunk);
    }
    return true;
  }

  // The file's bytes: the head read first, then the rest.
  bool file_bytes(std::string_view& chunk, std::string& error) {
    if (!head_given_) {
      head_given_ = true;
      if (!head_.empty()) {
        chunk = head_;
        return true;
      }
    }
    return files_.next(chunk, error);
  }

  ChunkReader& files_;
  std::string head_, inner_head_;
  bool head_given_ = false, inner_given_ = false;
  ContentKind kind_ = ContentKind::unknown;
  std::optional<GzipStream> gzip_;
};

RecordingOutcome read_xml(ContentStream& content, const LocalZone& zone, bool all_sports) {
  TrackReader reader(zone, all_sports);
  std::string error;
  for (;;) {
    std::string_view chunk;
    if (!content.next(chunk, error)) return refused(0, error);
    if (chunk.empty()) break;
    if (!reader.feed(chunk)) return reader.take_outcome();
  }
  reader.finish();
  return reader.take_outcome();
}

// Feeds the whole content to a FIT reader for `rides`; the error, if any.
std::optional<ReadError> read_fit(ContentStream& content, FitRides& rides) {
  FitReader reader(rides);
  std::string error;
  for (;;) {
    std::string_view chunk;
    if (!content.next(chunk, error)) return ReadError{0, error};
    if (chunk.empty()) break;
    if (!reader.feed(chunk)) return reader.error();
  }
  if (!reader.finish()) return reader.error();
  return std::nullopt;
}

// The hour and minute, local, of a moment: "10:32".
std::string local_clock(const LocalZone& zone, double utc_seconds) {
  const auto seconds = static_cast<std::int64_t>(utc_seconds);
  const std::int64_t local = seconds + zone.utc_offset(seconds);
  const std::int64_t of_day = ((local % 86400) + 86400) % 86400;
  const auto two = [](std::int64_t value) {
    return std::string(value < 10 ? "0" : "") + std::to_string(value);
  };
  return two(of_day / 3600) + ":" + two(of_day / 60 % 60);
}

// A FIT file that could not be read to its end: what it gives up to there,
// with a warning, or the refusal. A wrong checksum of a file read whole
// refuses it, and so does damage before any record.
RecordingOutcome partly_read(const FitRides& rides, const ReadError& error, const LocalZone& zone) {
  const std::string_view damaged_prefix = "damaged FIT file: ";
  const bool cut = error.reason == "FIT file cut short";
  const bool damaged = error.reason.starts_with(damaged_prefix);
  const std::optional<double> last = rides.last_record_time();
  if (error.reason == "damaged FIT file: wrong checksum" || (!cut && !damaged) ||
      (!rides.summed_up() && !last)) {
    return refused(error.line, error.reason);
  }
  const std::string what =
      cut ? "cut short" : "damaged (" + error.reason.substr(damaged_prefix.size()) + ")";
  RecordingOutcome outcome = rides.outcome();
  if (outcome.error) return outcome;
  outcome.warnings.push_back(
      rides.summed_up() ? what + " after the ride's summary: the rest left out"
                        : what + " at " + local_clock(zone, *last) + ": the ride up to there");
  return outcome;
}

// Reads a FIT file into `rides`; the outcome when that is already final.
std::optional<RecordingOutcome> read_fit_file(const std::string& path, ChunkReader& files,
                                              const LocalZone& zone, FitRides& rides) {
  ContentStream content(files);
  if (const auto error = content.open(path)) return refused(error->line, error->reason);
  if (const auto error = read_fit(content, rides)) return partly_read(rides, *error, zone);
  return std::nullopt;
}

RecordingOutcome read_content(const std::string& path, ChunkReader& files, const LocalZone& zone,
                              bool all_sports) {
  std::optional<std::vector<TimeSpan>> within;
  {
    ContentStream content(files);
    if (const auto error = content.open(path)) return refused(error->line, error->reason);
    if (content.kind() == ContentKind::xml) return read_xml(content, zone, all_sports);
  }
  {
    FitRides rides(all_sports);
    if (auto final = read_fit_file(path, files, zone, rides)) {
      if (final->error || !rides.records_within()) return std::move(*final);
    }
    within = rides.records_within();
    if (!within) return rides.outcome();
  }
  // Sessions of other sports were left out: the records again, only those
  // within the sessions taken.
  FitRides rides(all_sports, std::move(*within));
  if (auto final = read_fit_file(path, files, zone, rides)) return std::move(*final);
  return rides.outcome();
}

}  // namespace

RecordingOutcome read_recording(const std::string& path, ChunkReader& files, const LocalZone& zone,
                                bool all_sports) {
  try {
    return read_content(path, files, zone, all_sports);
  } catch (const std::bad_alloc&) {
    files.close();
    return refused(0, "out of memory");
  }
}

}  // namespace velotrak
