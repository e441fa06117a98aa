#include "tools/recordings/recording_reader.h"

#include "tools/recordings/content_kind.h"
#include "tools/recordings/gzip_stream.h"

namespace velotrak {

namespace {

RecordingContent failure(std::size_t line, std::string reason) {
  RecordingContent content;
  content.error = {line, std::move(reason)};
  return content;
}

// Reads whole chunks from `source` into `head` until it holds at least
// content_head_size bytes or the source ends.
bool read_head(const ChunkSource& source, std::string& head, std::string& error) {
  while (head.size() < content_head_size) {
    std::string_view chunk;
    if (!source(chunk, error)) return false;
    if (chunk.empty()) break;
    head.append(chunk);
  }
  return true;
}

// `head` first, then what `rest` gives.
ChunkSource after_head(const std::string& head, ChunkSource rest) {
  return [&head, rest = std::move(rest), head_given = false](std::string_view& chunk,
                                                             std::string& error) mutable {
    if (!head_given) {
      head_given = true;
      if (!head.empty()) {
        chunk = head;
        return true;
      }
    }
    return rest(chunk, error);
  };
}

RecordingContent tracks_of(TrackReader& reader) {
  RecordingContent content;
  content.ok = true;
  content.tracks = reader.tracks();
  return content;
}

RecordingContent read_xml(const ChunkSource& source) {
  TrackReader reader;
  std::string error;
  for (;;) {
    std::string_view chunk;
    if (!source(chunk, error)) return failure(0, error);
    if (chunk.empty()) break;
    if (!reader.feed(chunk)) return failure(reader.error().line, reader.error().reason);
  }
  if (!reader.finish()) return failure(reader.error().line, reader.error().reason);
  return tracks_of(reader);
}

RecordingContent read_fit(const std::string& path, const ChunkSource* standard_input,
                          GpsbabelRunner& gpsbabel) {
  // "-" alone would be standard input to gpsbabel.
  const std::string input = standard_input != nullptr ? "-" : path == "-" ? "./-" : path;
  TrackReader reader;
  const GpsbabelOutcome outcome =
      gpsbabel.run({"-i", "garmin_fit", "-f", input, "-o", "gpx", "-F", "-"}, standard_input,
                   [&](std::string_view chunk) { return reader.feed(chunk); });
  switch (outcome.status) {
    case GpsbabelOutcome::Status::not_installed:
      return failure(0, "reading FIT files needs gpsbabel");
    case GpsbabelOutcome::Status::failed:
      return failure(0, "gpsbabel: " + outcome.message);
    case GpsbabelOutcome::Status::input_failed:
      return failure(0, outcome.message);
    case GpsbabelOutcome::Status::finished:
      break;
  }
  // Output that stopped the reader is reported as such, even if gpsbabel
  // then ended on the closed pipe.
  if (!reader.failed() && outcome.exit_status != 0) {
    std::string message = outcome.message;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
      message.pop_back();
    }
    const std::size_t last_line = message.find_last_of('\n');
    if (last_line != std::string::npos) message.erase(0, last_line + 1);
    return failure(0, "gpsbabel failed (exit status " + std::to_string(outcome.exit_status) +
                          (message.empty() ? ")" : "): " + message));
  }
  if (!reader.finish()) {
    const ReadError& error = reader.error();
    return failure(
        0, "gpsbabel's GPX output, line " + std::to_string(error.line) + ": " + error.reason);
  }
  return tracks_of(reader);
}

}  // namespace

RecordingContent read_recording(const std::string& path, ChunkReader& files,
                                GpsbabelRunner& gpsbabel) {
  std::string error;
  if (!files.open(path, error)) return failure(0, error);
  struct Closer {
    ChunkReader& files;
    ~Closer() { files.close(); }
  } closer{files};

  const ChunkSource file_source = [&files](std::string_view& chunk, std::string& error) {
    return files.next(chunk, error);
  };
  std::string head;
  if (!read_head(file_source, head, error)) return failure(0, error);
  if (head.empty()) return failure(0, "empty file");
  ContentKind kind = detect_content(head);

  if (kind == ContentKind::gzip) {
    GzipStream inflated(after_head(head, file_source));
    const ChunkSource inflated_source = [&inflated](std::string_view& chunk, std::string& error) {
      return inflated.next(chunk, error);
    };
    std::string inner_head;
    if (!read_head(inflated_source, inner_head, error)) return failure(0, error);
    kind = detect_content(inner_head);
    const ChunkSource content = after_head(inner_head, inflated_source);
    if (kind == ContentKind::xml) return read_xml(content);
    if (kind == ContentKind::fit) return read_fit(path, &content, gpsbabel);
    return failure(1, "unknown format");
  }
  if (kind == ContentKind::xml) return read_xml(after_head(head, file_source));
  if (kind == ContentKind::fit) {
    files.close();
    return read_fit(path, nullptr, gpsbabel);
  }
  return failure(1, "unknown format");
}

}  // namespace velotrak
