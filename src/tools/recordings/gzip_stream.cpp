/*
 * Inflates gzip data on demand: each call to next() pulls compressed chunks from the source only
 * until zlib yields some output, which it hands out as a view of one reused buffer. What is left
 * of a compressed chunk stays in input_ for the following call, so the source's bytes must remain
 * valid until they are used up.
 */
#include "tools/recordings/gzip_stream.h"

#include <zlib.h>

#include <climits>
#include <stdexcept>

namespace velotrak {

GzipStream::GzipStream(ChunkSource source)
    : source_(std::move(source)),
      stream_(std::make_unique<z_stream_s>()),
      out_(std::make_unique<char[]>(chunk_size)) {
  // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
  if (inflateInit2(stream_.get(), 16 + MAX_WBITS) != Z_OK) {
    throw std::runtime_error("zlib: inflateInit2 failed");
  }
}

GzipStream::~GzipStream() { inflateEnd(stream_.get()); }

bool GzipStream::next(std::string_view& chunk, std::string& error) {
  chunk = {};
  if (failed_) {
    error = "bad gzip data";
    return false;
  }
  for (;;) {
    if (input_.empty() && !source_done_) {
      if (!source_(input_, error)) {
        failed_ = true;
        return false;
      }
      if (input_.empty()) source_done_ = true;
    }
    if (input_.empty()) {
      // The end of the source is a proper end only right after a complete member; a source without
      // a single byte counts as cut short.
      if (member_done_) return true;
      failed_ = true;
      error = "gzip data cut short";
      return false;
    }
    if (member_done_) {
      // More bytes after a finished member must begin another one, header included.
      inflateReset(stream_.get());
      member_done_ = false;
    }
    z_stream_s& z = *stream_;
    const std::size_t take = input_.size() < UINT_MAX ? input_.size() : UINT_MAX;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input_.data()));
    z.avail_in = static_cast<uInt>(take);
    z.next_out = reinterpret_cast<Bytef*>(out_.get());
    z.avail_out = static_cast<uInt>(chunk_size);
    const int status = inflate(&z, Z_NO_FLUSH);
    input_.remove_prefix(take - z.avail_in);
    if (status == Z_STREAM_END) {
      member_done_ = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      failed_ = true;
      error = "bad gzip data";
      if (z.msg != nullptr) error += std::string(" (") + z.msg + ")";
      return false;
    }
    // No output yet means another round, since an empty chunk would tell the caller that the data
    // has ended.
    const std::size_t produced = chunk_size - z.avail_out;
    if (produced > 0) {
      chunk = std::string_view(out_.get(), produced);
      return true;
    }
  }
}

}  // namespace velotrak
