#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tools/recordings/chunk_reader.h"

struct z_stream_s;

namespace velotrak {

// The inflated bytes of a gzip stream pulled from `source`, a chunk at a
// time (memory stays bounded whatever the size). Members that follow one
// another are read as one stream, as gzip does.
class GzipStream {
 public:
  explicit GzipStream(ChunkSource source);
  ~GzipStream();
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  // The next inflated chunk, empty at the end; valid until the next call.
  // False with the reason in `error` for corrupt or truncated data or a
  // read error of the source.
  bool next(std::string_view& chunk, std::string& error);

  static constexpr std::size_t chunk_size = std::size_t{256} << 10;

 private:
  ChunkSource source_;
  std::unique_ptr<z_stream_s> stream_;
  std::unique_ptr<char[]> out_;
  std::string_view input_;
  bool source_done_ = false;
  bool member_done_ = false;
  bool failed_ = false;
};

}  // namespace velotrak
