// Counting line ends for option T in one pass over each read block.
// Measured by bench/line_count_bench.cpp (the AVX2 and the plain scan of a
// block against count_block_plain, and a whole file against wc -l).
//
// A block in the usual form (no 0x00, no 0x1A, no CR right after an LF)
// has one line end per CR, so its count is the number of its CRs; what the
// count needs for the next block is then read from the bytes after its
// last CR. One scan of the block finds the CRs and whether the block is in
// that form; any other block is counted byte by byte.
#include "data/line_count.h"
#include "data/ride_format.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELOTRAK_LINE_COUNT_AVX2 1
#endif

namespace velotrak {

namespace {

// The CRs of a block, and whether it holds a byte that the CR count alone
// does not account for.
struct BlockScan {
  std::uint64_t crs = 0;
  bool unusual = false;  // a 0x00, a 0x1A, or a CR right after an LF
};

// `previous` is the byte before data[0], or 0.
BlockScan scan_plain(const char* data, std::size_t size, char previous = 0) {
  BlockScan scan;
  bool unusual = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    scan.crs += c == '\r';
    unusual |= c == '\0' || c == kEndOfData || (c == '\r' && previous == '\n');
    previous = c;
  }
  scan.unusual = unusual;
  return scan;
}

#if VELOTRAK_LINE_COUNT_AVX2
// 32 bytes a step, with no mask taken out of the vectors in the loop: the
// CRs are counted in per-byte counters (summed before they can overflow),
// a 0x00 or 0x1A byte drives a running minimum to zero, and a CR right
// after an LF is found by comparing the same bytes loaded one byte earlier.
__attribute__((target("avx2"))) BlockScan scan_avx2(const char* data, std::size_t size) {
  if (size < 33) return scan_plain(data, size);
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i end = _mm256_set1_epi8(kEndOfData);
  const __m256i zero = _mm256_setzero_si256();
  __m256i lowest = _mm256_set1_epi8(-1);  // 0 once a 0x00 or 0x1A is met
  __m256i cr_after_lf = zero;
  __m256i crs = zero;  // four 64-bit sums
  // The first byte alone, so that every step can look one byte back.
  BlockScan scan = scan_plain(data, 1);
  std::size_t i = 1;
  while (i + 32 <= size) {
    // At most 255 steps before the byte counters are summed.
    const std::size_t steps = std::min<std::size_t>((size - i) / 32, 255);
    __m256i counts = zero;
    for (std::size_t k = 0; k < steps; ++k, i += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
      const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i - 1));
      const __m256i is_cr = _mm256_cmpeq_epi8(bytes, cr);
      counts = _mm256_sub_epi8(counts, is_cr);
      lowest = _mm256_min_epu8(lowest, _mm256_min_epu8(bytes, _mm256_xor_si256(bytes, end)));
      cr_after_lf =
          _mm256_or_si256(cr_after_lf, _mm256_and_si256(is_cr, _mm256_cmpeq_epi8(before, lf)));
    }
    crs = _mm256_add_epi64(crs, _mm256_sad_epu8(counts, zero));
  }
  const BlockScan tail = scan_plain(data + i, size - i, data[i - 1]);
  alignas(32) std::uint64_t sums[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(sums), crs);
  scan.crs += sums[0] + sums[1] + sums[2] + sums[3] + tail.crs;
  const bool stop_byte = _mm256_movemask_epi8(_mm256_cmpeq_epi8(lowest, zero)) != 0;
  const bool lf_cr = _mm256_movemask_epi8(cr_after_lf) != 0;
  scan.unusual = scan.unusual || tail.unusual || stop_byte || lf_cr;
  return scan;
}

bool has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
#endif

BlockScan scan_block(const char* data, std::size_t size) {
#if VELOTRAK_LINE_COUNT_AVX2
  if (has_avx2()) return scan_avx2(data, size);
#endif
  return scan_plain(data, size);
}

}  // namespace

const char* count_block_kind() {
#if VELOTRAK_LINE_COUNT_AVX2
  if (has_avx2()) return "avx2";
#endif
  return "plain";
}

BlockEnd count_block_plain(LineCount& count, const char* data, std::size_t size,
                           std::uint64_t limit) {
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (c == '\0') continue;
    if (c == kEndOfData) return BlockEnd::end_of_data;
    if (count.after_cr) {
      count.after_cr = false;
      if (c == '\n') continue;  // the line end of the line before
    }
    if (c == '\r' && !(count.open_length > 0 && count.last_is_lf)) {
      ++count.lines;
      count.open_length = 0;
      count.last_is_lf = false;
      count.after_cr = true;
      continue;
    }
    if (count.open_length >= limit) return BlockEnd::line_too_long;
    ++count.open_length;
    count.last_is_lf = c == '\n';
  }
  return BlockEnd::more;
}

BlockEnd count_block(LineCount& count, const char* data, std::size_t size, std::uint64_t limit) {
  if (size == 0) return BlockEnd::more;
  const BlockScan scan = scan_block(data, size);
  // A CR first that follows the LF of the line begun belongs to that line;
  // a line that may reach the limit in this block is measured byte by byte.
  const bool cr_after_lf = data[0] == '\r' && count.open_length > 0 && count.last_is_lf;
  if (scan.unusual || cr_after_lf || count.open_length + size > limit) {
    return count_block_plain(count, data, size, limit);
  }
  std::size_t rest = 0;  // where the bytes of the line begun last start
  if (scan.crs == 0) {
    if (count.after_cr) {
      count.after_cr = false;
      if (data[0] == '\n') rest = 1;  // the line end of the line before
    }
  } else {
    count.lines += scan.crs;
    std::size_t last_cr = size - 1;
    while (data[last_cr] != '\r') --last_cr;
    rest = last_cr + 1;
    count.open_length = 0;
    count.last_is_lf = false;
    count.after_cr = rest == size;
    if (rest < size && data[rest] == '\n') ++rest;
  }
  if (rest < size) {
    count.open_length += size - rest;
    count.last_is_lf = data[size - 1] == '\n';
  }
  return BlockEnd::more;
}

}  // namespace velotrak
