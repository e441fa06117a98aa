// The search's pass over a ride: only the compared field is converted, the
// others are passed over, and the record is built (by read_record) only for
// a match. Measured by bench/ride_scan_bench.cpp (scan_ride over a file's
// rides against read_record of every ride).
#include "data/ride_scan.h"

#include <array>
#include <cstring>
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
// before `last`.
const char* quoted_text(const char* p, const char* last) {
  if (p == last || *p != '"') return nullptr;
  ++p;
  return static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(last - p)));
}

}  // namespace

RideScan scan_ride(const char* first, const char* last, const RideQuery& query,
                   std::size_t& length) {
  const char* p = first;
  const char* close = quoted_text(p, last);
  if (close == nullptr || close + 1 == last || close[1] != ',') return RideScan::unsure;
  bool match = query.field == RideField::date &&
               std::string_view(p + 1, static_cast<std::size_t>(close - p - 1)) == query.date;
  p = close + 2;
  const auto compared = static_cast<int>(query.field) - 1;  // -1 for the date
  for (int i = 0; i < 5; ++i) {
    bool plain_only = false;
    const char* comma = number_field(p, last, plain_only);
    if (comma == nullptr) return RideScan::unsure;
    const std::string_view text(p, static_cast<std::size_t>(comma - p));
    if (i == compared || !plain_only || text.size() > kSafeNumberSize) {
      const ParsedNumber parsed = parse_number(text);
      if (parsed.refusal) return RideScan::unsure;
      if (i == compared) match = parsed.value == query.value;
    }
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
