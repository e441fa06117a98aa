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

#include <bit>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELOTRAK_LINE_COUNT_AVX2 1
#endif

namespace velotrak {

namespace {

constexpr char kEndOfData = 0x1A;

// The CRs of a block, and whether it holds a byte that the CR count alone
// does not account for.
struct BlockScan {
  std::uint64_t crs = 0;
  bool unusual = false;  // a 0x00, a 0x1A, or a CR right after an LF
};

BlockScan scan_plain(const char* data, std::size_t size) {
  BlockScan scan;
  bool unusual = false;
  char previous = 0;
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
__attribute__((target("avx2"))) inline std::uint64_t byte_mask(__m256i bytes) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes)));
}

// 64 bytes a step: the CR, LF and 0x00/0x1A bytes as bit masks. A CR right
// after an LF is an LF bit shifted onto a CR bit, the last LF of a step
// carried into the next.
__attribute__((target("avx2,popcnt"))) BlockScan scan_avx2(const char* data, std::size_t size) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i nul = _mm256_setzero_si256();
  const __m256i end = _mm256_set1_epi8(kEndOfData);
  std::uint64_t crs = 0;
  std::uint64_t unusual = 0;
  std::uint64_t lf_carry = 0;
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
    const std::uint64_t cr_bits =
        byte_mask(_mm256_cmpeq_epi8(low, cr)) | byte_mask(_mm256_cmpeq_epi8(high, cr)) << 32;
    const std::uint64_t lf_bits =
        byte_mask(_mm256_cmpeq_epi8(low, lf)) | byte_mask(_mm256_cmpeq_epi8(high, lf)) << 32;
    const __m256i stops = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(low, nul), _mm256_cmpeq_epi8(low, end)),
        _mm256_or_si256(_mm256_cmpeq_epi8(high, nul), _mm256_cmpeq_epi8(high, end)));
    unusual |= byte_mask(stops) | (((lf_bits << 1) | lf_carry) & cr_bits);
    lf_carry = lf_bits >> 63;
    crs += static_cast<std::uint64_t>(__builtin_popcountll(cr_bits));
  }
  BlockScan scan;
  if (i < size) {
    scan = scan_plain(data + i, size - i);
    scan.unusual |= lf_carry != 0 && data[i] == '\r';
  }
  scan.crs += crs;
  scan.unusual |= unusual != 0;
  return scan;
}

bool has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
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
