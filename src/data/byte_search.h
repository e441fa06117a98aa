#pragma once

#include <bit>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace velotrak {

#if defined(__SSE2__)
// The 16 bytes at `p` that are `a` or `b`: a bit for each, the first byte's
// lowest. A line's fields and its line end lie some 10 to 50 bytes apart,
// where one comparison of 16 costs a fraction of a memchr call.
inline unsigned bytes_of_16(const char* p, char a, char b) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(a)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(b)))));
}
#endif

// The first CR or LF in [first, last), or `last`: both looked for at once.
// Inline: it runs for every line that the subcommands read.
inline const char* find_line_end(const char* first, const char* last) {
#if defined(__SSE2__)
  for (; last - first >= 16; first += 16) {
    if (const unsigned ends = bytes_of_16(first, '\r', '\n')) return first + std::countr_zero(ends);
  }
#endif
  for (; first != last; ++first) {
    if (*first == '\r' || *first == '\n') return first;
  }
  return last;
}

}  // namespace velotrak
