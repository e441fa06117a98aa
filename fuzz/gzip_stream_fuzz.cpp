// Arbitrary bytes through GzipStream, and the same bytes compressed by zlib
// and inflated again.
//
// Inflating arbitrary bytes never crashes or hangs, gives the same bytes (or
// the same refusal) whether the source hands them over whole or in pieces
// (the first byte chooses their size), and never produces a chunk larger
// than chunk_size. The input compressed with zlib (as one member, and as two
// members one after the other) inflates back to exactly the input.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/recordings/gzip_stream.h"

namespace {

using velotrak::GzipStream;

void check(bool condition) {
  if (!condition) std::abort();
}

struct Inflated {
  bool ok = true;
  std::string bytes;
  std::string error;
};

// The inflated bytes of `input` handed over in pieces of `piece` bytes.
Inflated inflate_all(std::string_view input, std::size_t piece) {
  std::size_t at = 0;
  GzipStream stream([&](std::string_view& chunk, std::string&) {
    chunk = input.substr(at, piece);
    at += chunk.size();
    return true;
  });
  Inflated result;
  for (;;) {
    std::string_view chunk;
    if (!stream.next(chunk, result.error)) {
      result.ok = false;
      return result;
    }
    if (chunk.empty()) return result;
    check(chunk.size() <= GzipStream::chunk_size);
    result.bytes.append(chunk);
    // Arbitrary input cannot inflate to more than a few megabytes.
    check(result.bytes.size() <= (std::size_t{64} << 20));
  }
}

std::string gzip_of(std::string_view bytes) {
  z_stream stream{};
  check(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) ==
        Z_OK);
  std::string out(deflateBound(&stream, bytes.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  check(deflate(&stream, Z_FINISH) == Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  const Inflated whole = inflate_all(input, input.size() + 1);
  const Inflated pieces = inflate_all(input, piece);
  check(whole.ok == pieces.ok);
  if (whole.ok) {
    check(whole.bytes == pieces.bytes);
  } else {
    // What came out before the failure depends on where the pieces end;
    // the failure does not.
    check(whole.error == pieces.error && !whole.error.empty());
  }

  const std::string member = gzip_of(input);
  const Inflated back = inflate_all(member, piece);
  check(back.ok && back.bytes == input);
  const Inflated twice = inflate_all(member + member, piece);
  check(twice.ok && twice.bytes == std::string(input) + std::string(input));
  return 0;
}
