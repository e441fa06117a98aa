#include "tools/recordings/recording_reader.h"

#include <new>

#include "tools/recordings/content_kind.h"
#include "tools/recordings/gzip_stream.h"
#include "tools/recordings/track_reader.h"

namespace velotrak {

namespace {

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

RecordingOutcome read_xml(const ChunkSource& source, const LocalZone& zone, bool all_sports) {
  TrackReader reader(zone, all_sports);
  std::string error;
  for (;;) {
    std::string_view chunk;
    if (!source(chunk, error)) return refused(0, error);
    if (chunk.empty()) break;
    if (!reader.feed(chunk)) return reader.take_outcome();
  }
  reader.finish();
  return reader.take_outcome();
}

RecordingOutcome read_fit(const ChunkSource&, const LocalZone&, bool) {
  return refused(0, "FIT files are not read yet");
}

RecordingOutcome read_content(const std::string&, ChunkReader& files, const LocalZone& zone,
                              bool all_sports) {
  const ChunkSource file_source = [&files](std::string_view& chunk, std::string& error) {
    return files.next(chunk, error);
  };
  std::string error;
  std::string head;
  if (!read_head(file_source, head, error)) return refused(0, error);
  if (head.empty()) return refused(0, "empty file");
  ContentKind kind = detect_content(head);
  if (kind == ContentKind::gzip) {
    GzipStream inflated(after_head(head, file_source));
    const ChunkSource inflated_source = [&inflated](std::string_view& chunk, std::string& error) {
      return inflated.next(chunk, error);
    };
    std::string inner_head;
    if (!read_head(inflated_source, inner_head, error)) return refused(0, error);
    kind = detect_content(inner_head);
    const ChunkSource content = after_head(inner_head, inflated_source);
    if (kind == ContentKind::xml) return read_xml(content, zone, all_sports);
    if (kind == ContentKind::fit) return read_fit(content, zone, all_sports);
    return refused(1, "unknown format");
  }
  const ChunkSource content = after_head(head, file_source);
  if (kind == ContentKind::xml) return read_xml(content, zone, all_sports);
  if (kind == ContentKind::fit) return read_fit(content, zone, all_sports);
  return refused(1, "unknown format");
}

}  // namespace

RecordingOutcome read_recording(const std::string& path, ChunkReader& files, const LocalZone& zone,
                                bool all_sports) {
  std::string error;
  if (!files.open(path, error)) return refused(0, error);
  struct Closer {
    ChunkReader& files;
    ~Closer() { files.close(); }
  } closer{files};
  try {
    return read_content(path, files, zone, all_sports);
  } catch (const std::bad_alloc&) {
    return refused(0, "out of memory");
  }
}

}  // namespace velotrak
