#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "data/number_text.h"

namespace velotrak {

namespace short_decimal {

// 10^0 to 10^10: the powers of ten that are exact Singles.
inline constexpr float kSinglePowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                               1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
// Every integer below this is an exact Single.
inline constexpr std::uint64_t kExactSingleLimit = std::uint64_t{1} << 24;

// The mantissa, every digit of the decimal as one integer, is an exact
// Single below 2^24, and 10^0 to 10^10 are exact Singles, so one
// multiplication or division in Single precision rounds the decimal's value
// straight to its nearest Single (ties to even). That is parse_number's
// result too: the double nearest to a decimal lies halfway between two
// Singles only when the decimal does, and then parse_number rounds the
// decimal straight. +0 for a mantissa of 0, never -0.
inline Single value_of(std::uint64_t mantissa, int power, bool negative) {
  if (mantissa == 0) return 0.0f;
  const auto m = static_cast<float>(mantissa);
  const float magnitude =
      power < 0 ? m / kSinglePowersOfTen[-power] : m * kSinglePowersOfTen[power];
  return negative ? -magnitude : magnitude;
}

// A byte of 0x01 in each of a word's eight.
inline constexpr std::uint64_t kEachByte = 0x0101010101010101;

// The eight digits of a word, each byte's value 0 to 9 and the first digit
// in the lowest byte, as one integer: pairs of digits first, then fours,
// then all eight.
inline std::uint64_t eight_digits_value(std::uint64_t digits) {
  digits = digits * 10 + (digits >> 8);  // bytes 0, 2, 4, 6: the pairs
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  constexpr std::uint64_t kFirst = 100 + (std::uint64_t{1000000} << 32);
  constexpr std::uint64_t kSecond = 1 + (std::uint64_t{10000} << 32);
  return ((digits & kPairs) * kFirst + ((digits >> 16) & kPairs) * kSecond) >> 32;
}

}  // namespace short_decimal

// The quick route for the numbers of a data file's usual line: a decimal
// (an optional sign, digits, at most one point, perhaps an exponent of one
// to three digits: 25.5, -.5, 1.234568E+07) whose digits make an integer
// below 2^24 and whose power of ten, the point and the exponent taken
// together, lies within 10^-10 to 10^10, from `first` up to the first byte
// that continues none of it. Returns where it stopped, with the Single that
// parse_number gives for those bytes in `value`, and with `shape` the power
// of ten of its last digit and its digits; null for any other text (no
// digit, more digits, a power beyond those), which parse_number reads.
//
// The usual number ("1000.5", "20.25", "12") lies within eight bytes, and
// is read from them at once, as one 64-bit word: which bytes are digits,
// where the point and the first other byte stand, and the value of the
// digits by three multiplications. What the word does not settle (more
// digits, an exponent, fewer than eight bytes left) is read byte by byte;
// both give the same for every text. Inline: it runs for every number of
// every line read.
[[gnu::always_inline]] inline const char* parse_short_decimal(const char* first, const char* last,
                                                              Single& value,
                                                              DecimalShape* shape = nullptr) {
  using namespace short_decimal;
  if constexpr (std::endian::native == std::endian::little) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (p != last && (*p == '-' || *p == '+')) ++p;
    if (last - p >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t digits = word ^ kEachByte * '0';  // a digit's byte: its value
      const std::uint64_t others =
          (((digits & kEachByte * 0x7F) + kEachByte * 0x76) | digits) & kEachByte * 0x80;
      // The first byte that is no digit: past the whole part.
      const int whole = std::countr_zero(others) / 8;
      int stop = whole;   // the first byte after the number
      int count = whole;  // its digits
      std::uint64_t packed = digits;
      if (whole < 8 && p[whole] == '.') {
        // The fraction's digits run to the next byte that is no digit (none
        // in the word when the point is its last byte: read byte by byte).
        const std::uint64_t below = (std::uint64_t{1} << (8 * whole)) - 1;
        stop = std::countr_zero(others & ~((below << 8) | 0xFF)) / 8;
        count = stop - 1;
        packed = (digits & below) | ((digits >> 8) & ~below);  // the point left out
      }
      // An exponent, or digits beyond the word, are read byte by byte.
      const auto after = static_cast<unsigned char>(stop < 8 ? p[stop] | 0x20 : 'e');
      if (after != 'e' && after != 'd') {
        if (count == 0) return nullptr;
        const std::uint64_t mantissa = eight_digits_value(packed << (8 * (8 - count)));
        if (mantissa >= kExactSingleLimit) return nullptr;
        const int power = whole - count;  // minus the digits after the point
        value = value_of(mantissa, power, negative);
        if (shape != nullptr) *shape = DecimalShape{power, count};
        return p + stop;
      }
    }
  }
  return parse_short_decimal_bytewise(first, last, value, shape);
}

}  // namespace velotrak
