// Arbitrary terminal bytes, split into reads of arbitrary sizes with pauses
// between some of them. The decoder must never crash or hang, must only
// give keys of the keyboard table, must give the same keys however the
// stream is split, never more keys than bytes, and nothing held after a
// pause. Plain ASCII without ESC, NUL and DEL is every byte its own key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

using velotrak::Key;
using velotrak::KeyDecoder;

// The keyboard table, written out independently of the decoder's tables.
bool in_table(const Key& key) {
  if (key.code != 0) return key.scan == 0 && key.code != 253;
  const int s = key.scan;
  return s == 3 || s == 15 || (s >= 16 && s <= 25) || (s >= 30 && s <= 38) ||
         (s >= 44 && s <= 50) || (s >= 59 && s <= 68) || (s >= 71 && s <= 73) || s == 75 ||
         s == 77 || (s >= 79 && s <= 83) || (s >= 84 && s <= 140);
}

void check(const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    if (!in_table(key)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte seeds the split sizes; the rest is the stream.
  unsigned seed = data[0];
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  // Whole stream, one pause at the end.
  KeyDecoder whole;
  std::vector<Key> whole_keys;
  whole.feed(stream, whole_keys);
  whole.timeout(whole_keys);
  check(whole_keys);
  if (whole.has_pending()) std::abort();
  if (whole_keys.size() > stream.size()) std::abort();

  // Split into reads of 1 to 8 bytes without pauses: the same keys.
  KeyDecoder split;
  std::vector<Key> split_keys;
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t n = 1 + (seed & 7);
    seed = seed * 1103515245u + 12345u;
    split.feed(stream.substr(at, n), split_keys);
    at += n;
  }
  split.timeout(split_keys);
  if (split_keys != whole_keys || split.has_pending()) std::abort();

  // Reads with pauses after some of them: other keys, but still only keys
  // of the table.
  KeyDecoder paused;
  std::vector<Key> paused_keys;
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t n = 1 + (seed & 15);
    seed = seed * 1103515245u + 12345u;
    paused.feed(stream.substr(at, n), paused_keys);
    if (seed & 0x100) paused.timeout(paused_keys);
    at += n;
  }
  paused.timeout(paused_keys);
  check(paused_keys);
  if (paused.has_pending() || paused_keys.size() > stream.size()) std::abort();

  // The same stream without ESC, NUL, DEL and the bytes above 127.
  std::string plain;
  for (const char c : stream) {
    const auto b = static_cast<unsigned char>(c);
    if (b != 0 && b != 0x1B && b < 0x7F) plain.push_back(c);
  }
  KeyDecoder text;
  std::vector<Key> text_keys;
  text.feed(plain, text_keys);
  if (text.has_pending() || text_keys.size() != plain.size()) std::abort();
  for (std::size_t k = 0; k < plain.size(); ++k) {
    if (text_keys[k] != Key::character(static_cast<std::uint8_t>(plain[k]))) std::abort();
  }
  return 0;
}
