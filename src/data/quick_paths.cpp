// The quick paths of reading a data file, in one place: each takes the
// usual shape of the format straight from a run of bytes, and leaves what
// it cannot take to PlainRideReader, the byte-by-byte reference. The tests
// check each against it (tests/data/quick_paths_test.cpp, and through their
// callers tests/data/ride_file_paths_test.cpp and ride_lines_test.cpp);
// bench/quick_paths_bench.cpp measures each against the plain reading, and
// bench/ride_file_bench.cpp the whole reading of a file against wc and awk.
#include "data/quick_paths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "data/byte_search.h"
#include "data/ride_format.h"
#include "data/short_decimal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELOTRAK_LINE_COUNT_AVX2 1
#endif

namespace velotrak {

namespace {

// The usual line as the table of fields has it: a text, the numbers, a
// text. The quick paths rely on that shape.
static_assert(kRideFields.front().is_text() && kRideFields.back().is_text());
static_assert([] {
  for (std::size_t i = 1; i + 1 < kRideFields.size(); ++i) {
    if (kRideFields[i].is_text()) return false;
  }
  return true;
}());

// The first `stop` byte in [first, last), or `last`.
const char* find_byte(const char* first, const char* last, char stop) {
  const void* hit = std::memchr(first, stop, static_cast<std::size_t>(last - first));
  return hit != nullptr ? static_cast<const char*>(hit) : last;
}

// The quoted text at `p`: its closing quote, or null when `p` holds no
// quote or the closing one does not lie before `last`. A date or a short
// comment closes within the first 16 bytes; memchr takes the rest.
const char* quoted_text(const char* p, const char* last) {
  if (p == last || *p != kQuote) return nullptr;
  ++p;
#if defined(__SSE2__)
  if (last - p >= 16) {
    if (const unsigned quotes = bytes_of_16(p, kQuote, kQuote)) return p + std::countr_zero(quotes);
    p += 16;
  }
#endif
  return static_cast<const char*>(std::memchr(p, kQuote, static_cast<std::size_t>(last - p)));
}

// ---- RideFile's reading of its buffer (the functions themselves follow
// the anonymous namespace)

// Where a field that ends at `stop` is followed by its comma or CR LF
// before `last`: the position after them; null otherwise.
const char* after_field(const char* stop, const char* last) {
  if (stop != last && *stop == kFieldSeparator) return stop + 1;
  if (last - stop >= 2 && stop[0] == '\r' && stop[1] == '\n') return stop + 2;
  return nullptr;
}

// ---- The usual line of the subcommands' reading

// The fields of the usual line, read in place: each text between quotes,
// each number field free of blanks, each field followed at once by its
// comma (the last by the end of the line), and no 0x00 anywhere. The plain
// reader takes such a line as it stands. `usual()` is false once a field is
// in any other form or a number is refused; the rest is then passed over.
class UsualFields {
 public:
  // `zero_free`: the caller knows that the line holds no 0x00.
  UsualFields(std::string_view line, bool zero_free, UsualNumbers* numbers)
      : numbers_(numbers),
        p_(line.data()),
        end_(line.data() + line.size()),
        usual_(zero_free || line.empty() ||
               std::memchr(line.data(), '\0', line.size()) == nullptr) {}

  bool usual() const { return usual_; }
  bool whole_decimals() const { return usual_ && whole_decimals_; }

  void read_text_field(std::string& text) {
    if (!usual_) return;
    const char* const close = quoted_text(p_, end_);
    if (close == nullptr) {
      usual_ = false;
      return;
    }
    text.assign(p_ + 1, close);
    p_ = close + 1;
    end_field();
  }

  Single read_number_field() {
    if (!usual_) return 0.0f;
    Single value = 0.0f;
    DecimalShape shape;
    const char* stop = parse_short_decimal(p_, end_, value, &shape);
    if (stop == nullptr || (stop != end_ && *stop != kFieldSeparator)) {
      // Any other number text up to its comma, read by parse_number.
      whole_decimals_ = false;
      stop = p_;
      while (stop != end_ && *stop != kFieldSeparator && *stop != ' ') ++stop;
      const ParsedNumber parsed =
          parse_number(std::string_view(p_, static_cast<std::size_t>(stop - p_)));
      if (parsed.refusal) {
        usual_ = false;  // the plain reading names the refusal
        return 0.0f;
      }
      value = parsed.value;
    }
    if (numbers_ != nullptr) {
      numbers_->texts[number_] = std::string_view(p_, static_cast<std::size_t>(stop - p_));
      numbers_->last_digit_powers[number_] = static_cast<std::int8_t>(shape.last_digit_power);
      numbers_->most_digits = std::max(numbers_->most_digits, shape.digits);
    }
    ++number_;
    p_ = stop;
    end_field();
    return value;
  }

 private:
  // A comma after each field but the last; the end of the line after it.
  void end_field() {
    if (--fields_left_ > 0) {
      usual_ = p_ != end_ && *p_ == kFieldSeparator;
      if (usual_) ++p_;
    } else {
      usual_ = p_ == end_;
    }
  }

  UsualNumbers* numbers_;   // where the number fields' texts go, if anywhere
  std::size_t number_ = 0;  // the number fields read
  const char* p_;
  const char* end_;
  bool usual_;
  bool whole_decimals_ = true;  // every number field taken whole by parse_short_decimal
  std::size_t fields_left_ = kRideFields.size();
};

// ---- The count of option T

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

// ---- The search of option S

// The bytes of a number field as the scan sees them.
enum class NumberByte : unsigned char {
  plain,  // a digit, point or sign: never makes a field that is refused
  comma,  // ends the field
  blank,  // space, CR or LF: a field of the rarer forms
  other,  // anything else: the field may be refused, and is converted
};

constexpr std::array<NumberByte, 256> kNumberBytes = [] {
  std::array<NumberByte, 256> table{};
  table.fill(NumberByte::other);
  for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = NumberByte::plain;
  for (char c : {'.', '+', '-'}) table[static_cast<unsigned char>(c)] = NumberByte::plain;
  table[','] = NumberByte::comma;
  for (char c : {' ', '\r', '\n'}) table[static_cast<unsigned char>(c)] = NumberByte::blank;
  return table;
}();

// A field of digits, points and signs alone and at most this long has at
// most 38 digits, a value below 10^38: never "Overflow", never
// "Type mismatch".
constexpr std::size_t kSafeNumberSize = 38;

NumberByte class_of(char c) { return kNumberBytes[static_cast<unsigned char>(c)]; }

// The number field at `p` up to its comma: the comma's position, or null
// when the field is not in the usual form. `plain_only` tells whether it
// holds digits, points and signs alone.
const char* number_field(const char* p, const char* last, bool& plain_only) {
  const char* q = p;
  while (q != last && class_of(*q) == NumberByte::plain) ++q;
  plain_only = true;
  while (q != last && class_of(*q) == NumberByte::other) {
    plain_only = false;
    ++q;
    while (q != last && class_of(*q) == NumberByte::plain) ++q;
  }
  if (q == last || *q != ',') return nullptr;
  return q;
}

// The number fields of a ride in the usual form, taken eight bytes at a
// time: false unless the 32 bytes at `p` lie before `last` and hold the
// commas that end the fields, with only digits, points, signs and
// slashes before the last of them (bytes that never make a field that is
// refused, in fields of fewer than 32 bytes). The commas' positions go to
// `commas`. Deciding from bit masks, without a branch per byte, pays
// because field lengths vary from ride to ride.
bool number_commas(const char* p, const char* last, const char* (&commas)[kNumberFields]) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (last - p < 32) return false;
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  std::uint64_t comma_bits = 0;
  std::uint64_t number_bits = 0;  // digits, point, signs, slash and comma
  for (int word = 0; word < 4; ++word) {
    std::uint64_t x = 0;
    std::memcpy(&x, p + 8 * word, sizeof x);
    const std::uint64_t low = x & ~kHigh;
    // The high bit of each byte that is a comma, and of each from '+' to
    // '9'; exact for every byte, as no sum carries into the next byte.
    const std::uint64_t y = low ^ (0x2Cu * kOnes);
    const std::uint64_t comma = ~((y + ~kHigh) | y | x) & kHigh;
    const std::uint64_t number = (low + 0x55u * kOnes) & ~(low + 0x46u * kOnes) & ~x & kHigh;
    // One bit per byte, byte i as bit i.
    comma_bits |= (comma * 0x0002040810204081u >> 56) << (8 * word);
    number_bits |= (number * 0x0002040810204081u >> 56) << (8 * word);
  }
  std::uint64_t rest = comma_bits;
  int at = 0;
  for (const char*& comma : commas) {
    if (rest == 0) return false;
    at = std::countr_zero(rest);
    comma = p + at;
    rest &= rest - 1;
  }
  const std::uint64_t before_last = (std::uint64_t{2} << at) - 1;
  return (~number_bits & before_last) == 0;
}

// True when parse_number cannot refuse the number field `text`: digits,
// points and signs alone in at most kSafeNumberSize bytes, or a decimal with
// an exponent of at most two digits that keeps it below 10^38 (the exponent
// form of the file, as 1.234568E+07). Anything else may be refused.
bool never_refused(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  const std::size_t whole = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits();
  }
  if (i == text.size()) return text.size() <= kSafeNumberSize;
  const char e = text[i++];
  if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return false;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int exponent = 0;
  const std::size_t from = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    exponent = exponent * 10 + (text[i] - '0');
  }
  if (i != text.size() || i - from > 2 || whole > kSafeNumberSize) return false;
  // Below 10^whole times 10^exponent.
  return negative || static_cast<int>(whole) + exponent <= static_cast<int>(kSafeNumberSize);
}

// A whole part with more digits is judged by parse_number.
constexpr int kMaxWholeDigits = 15;

}  // namespace

const char* quick_line_end(const char* first, const char* last) {
  if (first == last) return nullptr;
  const char* const cr = find_byte(first, last, '\r');
  if (last - cr < 2 || cr[1] != '\n' || (cr != first && cr[-1] == '\n')) return nullptr;
  return cr;
}

const char* quick_text_end(const char* first, const char* last) {
  const char* const close = quoted_text(first, last);
  if (close == nullptr || after_field(close + 1, last) == nullptr) return nullptr;
  return close;
}

QuickNumber quick_number_field(const char* first, const char* last) {
  QuickNumber number;
  // A blank first is passed over by the plain reader.
  if (first == last || *first == ' ') return number;
  // The file's own number forms, read at once.
  if (const char* stop = parse_short_decimal(first, last, number.value)) {
    number.next = after_field(stop, last);
    if (number.next != nullptr) return number;
  }
  // Any other text up to its comma or CR LF, read by parse_number.
  const char* stop = first;
  while (stop != last && *stop != ',' && *stop != ' ' && *stop != '\r' && *stop != '\n') ++stop;
  number.next = after_field(stop, last);
  if (number.next != nullptr) {
    const ParsedNumber parsed =
        parse_number(std::string_view(first, static_cast<std::size_t>(stop - first)));
    number.value = parsed.value;
    number.refusal = parsed.refusal;
  }
  return number;
}

bool read_usual_line(std::string_view line, bool zero_free, RideRecord& ride,
                     UsualNumbers* numbers) {
  if (numbers != nullptr) numbers->most_digits = 0;
  UsualFields fields(line, zero_free, numbers);
  read_fields(fields, ride);
  if (numbers != nullptr) numbers->whole_decimals = fields.whole_decimals();
  return fields.usual();
}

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

RideScanner::RideScanner(const RideQuery& query)
    // The numbers follow the date: the first of them is field 1.
    : query_(query), compared_(static_cast<int>(query.field) - 1) {
  // A decimal text reads as the Single nearest to it (its rounding through
  // a double may give the neighbour at a tie), so one that reads as the
  // value lies within one unit in the last place of it; twice that, and one
  // whole number more on each side, leaves room for any doubt.
  const double magnitude = std::fabs(static_cast<double>(query.value));
  const double unit = static_cast<double>(std::nextafter(std::fabs(query.value),
                                                         std::numeric_limits<Single>::infinity())) -
                      magnitude;
  const double low = std::floor(magnitude - 2 * unit) - 1;
  const double high = std::floor(magnitude + 2 * unit) + 1;
  lowest_whole_ = low > 0 ? static_cast<std::uint64_t>(low) : 0;
  highest_whole_ =
      high < 1e15 ? static_cast<std::uint64_t>(high) : std::numeric_limits<std::uint64_t>::max();
}

// The compared number field, [first, last) its text up to the comma. A
// plain decimal ([+-]digits[.digits]) whose sign or whole part cannot be the
// value's is no match; any other text is read by parse_number. False also
// for a refused text, which read_record must report.
bool RideScanner::number_matches(const char* first, const char* last) const {
  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t whole = 0;
  int digits = 0;
  for (; p != last && *p >= '0' && *p <= '9' && digits <= kMaxWholeDigits; ++p, ++digits) {
    whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  if (p != last && *p == '.') {
    ++p;
    while (p != last && *p >= '0' && *p <= '9') ++p;
  }
  if (p == last && digits <= kMaxWholeDigits) {
    // A negative text reads as a negative value or 0, a positive one as a
    // positive value or 0.
    const bool sign_differs = query_.value != 0.0f && negative != (query_.value < 0.0f);
    if (sign_differs || whole < lowest_whole_ || whole > highest_whole_) return false;
  }
  const ParsedNumber parsed =
      parse_number(std::string_view(first, static_cast<std::size_t>(last - first)));
  return !parsed.refusal && parsed.value == query_.value;
}

RideScan RideScanner::scan(const char* first, const char* last, std::size_t& length) const {
  const char* p = first;
  const char* close = quoted_text(p, last);
  if (close == nullptr || close + 1 == last || close[1] != ',') return RideScan::unsure;
  bool match = compared_ < 0 &&
               std::string_view(p + 1, static_cast<std::size_t>(close - p - 1)) == query_.date;
  p = close + 2;
  const char* commas[kNumberFields] = {};
  const bool usual_numbers = number_commas(p, last, commas);
  if (usual_numbers) {
    if (compared_ >= 0) {
      const char* const field = compared_ == 0 ? p : commas[compared_ - 1] + 1;
      match = number_matches(field, commas[compared_]);
    }
    p = commas[kNumberFields - 1] + 1;
  }
  // Otherwise field by field.
  for (int i = 0; i < static_cast<int>(kNumberFields) && !usual_numbers; ++i) {
    bool plain_only = false;
    const char* comma = number_field(p, last, plain_only);
    if (comma == nullptr) return RideScan::unsure;
    const std::string_view text(p, static_cast<std::size_t>(comma - p));
    if ((!plain_only || text.size() > kSafeNumberSize) && !never_refused(text) &&
        parse_number(text).refusal) {
      return RideScan::unsure;  // read_record reports it
    }
    if (i == compared_) match = number_matches(p, comma);
    p = comma + 1;
  }
  close = quoted_text(p, last);
  if (close == nullptr || last - close < 3 || close[1] != '\r' || close[2] != '\n') {
    return RideScan::unsure;
  }
  length = static_cast<std::size_t>(close + 3 - first);
  return match ? RideScan::match : RideScan::no_match;
}

}  // namespace velotrak
