// The search's pass over a ride: only the compared field is judged, the
// others are passed over, and the record is built (by read_record) only for
// a match. Measured by bench/ride_scan_bench.cpp (RideScanner over a file's
// rides against read_record of every ride, and of PlainRideReader).
#include "data/ride_scan.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace velotrak {

namespace {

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

// The quoted text at `p`: the closing quote, or null when it does not lie
// before `last`. Texts are short: the first bytes are looked at in place.
const char* quoted_text(const char* p, const char* last) {
  if (p == last || *p != '"') return nullptr;
  ++p;
  for (int i = 0; i < 16; ++i, ++p) {
    if (p == last) return nullptr;
    if (*p == '"') return p;
  }
  return static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(last - p)));
}

// The five number fields of a ride in the usual form, taken eight bytes at a
// time: false unless the 32 bytes at `p` lie before `last` and hold the
// five commas that end the fields, with only digits, points, signs and
// slashes before the last of them (bytes that never make a field that is
// refused, in fields of fewer than 32 bytes). The commas' positions go to
// `commas`. Deciding from bit masks, without a branch per byte, pays
// because field lengths vary from ride to ride.
bool number_commas(const char* p, const char* last, const char* (&commas)[5]) {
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

RideScanner::RideScanner(const RideQuery& query)
    : query_(query), compared_(static_cast<int>(query.field) - 1) {
  // A decimal text reads as the Single nearest to it (its rounding through
  // a double may give the neighbour at a tie), so one that reads as the
  // value lies within one unit in the last place of it; twice that, and one
  // whole number more on each side, leaves room for any doubt.
  const double magnitude = std::fabs(static_cast<double>(query.value));
  const double unit =
      static_cast<double>(std::nextafter(std::fabs(query.value),
                                         std::numeric_limits<Single>::infinity())) -
      magnitude;
  const double low = std::floor(magnitude - 2 * unit) - 1;
  const double high = std::floor(magnitude + 2 * unit) + 1;
  lowest_whole_ = low > 0 ? static_cast<std::uint64_t>(low) : 0;
  highest_whole_ = high < 1e15 ? static_cast<std::uint64_t>(high)
                               : std::numeric_limits<std::uint64_t>::max();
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
  const char* commas[5] = {};
  const bool usual_numbers = number_commas(p, last, commas);
  if (usual_numbers) {
    if (compared_ >= 0) {
      const char* const field = compared_ == 0 ? p : commas[compared_ - 1] + 1;
      match = number_matches(field, commas[compared_]);
    }
    p = commas[4] + 1;
  }
  // Otherwise field by field.
  for (int i = 0; i < 5 && !usual_numbers; ++i) {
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
