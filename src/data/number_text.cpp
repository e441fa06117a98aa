#include "data/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "data/short_decimal.h"

namespace velotrak {

namespace {

// The 1 to 7 significant digits of a nonzero magnitude and the decimal
// exponent of the first one.
struct Digits {
  std::array<char, 7> digit{};
  int count = 0;
  int exponent = 0;
};

// Rounds the exact decimal value of `magnitude` to 16 significant digits,
// then cuts those to 7 (rounding up when the 8th is 5 or more) and drops
// trailing zeros.
Digits significant_digits(double magnitude) {
  // "d.ddddddddddddddde+XX": 16 significant digits, correctly rounded.
  std::array<char, 32> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                                 std::chars_format::scientific, 15);
  const char* end = res.ptr;
  std::array<char, 16> sixteen{};
  sixteen[0] = buf[0];
  std::memcpy(sixteen.data() + 1, buf.data() + 2, 15);
  const char* e = buf.data() + 17;  // the 'e'
  int exponent = 0;
  std::from_chars(e + 2, end, exponent);
  if (e[1] == '-') exponent = -exponent;

  Digits d;
  std::memcpy(d.digit.data(), sixteen.data(), 7);
  if (sixteen[7] >= '5') {
    int i = 6;
    while (i >= 0 && d.digit[static_cast<std::size_t>(i)] == '9') {
      d.digit[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++d.digit[static_cast<std::size_t>(i)];
    } else {
      // A run of seven nines becomes 1 and six zeros, one place higher.
      d.digit[0] = '1';
      ++exponent;
    }
  }
  d.count = 7;
  while (d.count > 1 && d.digit[static_cast<std::size_t>(d.count - 1)] == '0') --d.count;
  d.exponent = exponent;
  return d;
}

// 10^k for k from -51 to 32, the places of a Single's 7th significant digit.
double power_of_ten(int k) {
  static const std::array<double, 84> table = [] {
    std::array<double, 84> powers{};
    for (int i = 0; i < 84; ++i) powers[static_cast<std::size_t>(i)] = std::pow(10.0, i - 51);
    return powers;
  }();
  return table[static_cast<std::size_t>(k + 51)];
}

// The last step of both quick routes: the `count` digits in `d` (the first
// of them at 10^exponent), trailing zeros dropped, are the 7-digit rounding
// of a value that lies within half its Single's `spacing` of them when that
// spacing is below 0.9 units of the 7th digit. The digits of a power of ten
// may stand for a value just below it, whose 7th digit is one place lower:
// they are judged by the smaller unit.
bool take_if_nearest(Digits& d, int count, int exponent, double spacing) {
  while (count > 1 && d.digit[static_cast<std::size_t>(count - 1)] == '0') --count;
  const int unit = (count == 1 && d.digit[0] == '1' ? exponent - 1 : exponent) - 6;
  if (unit < -51 || unit > 32) return false;
  if (!(spacing < 0.9 * power_of_ten(unit))) return false;
  d.count = count;
  d.exponent = exponent;
  return true;
}

// The quick route to the same digits, for the usual value: when the
// shortest text that reads back as the Single has at most 7 digits and the
// Single's spacing there is below 0.9 units of the 7th digit, no other
// 7-digit decimal lies as close to the value, so those digits are the 7-digit
// rounding of its exact value (and no 16-digit rounding can move it, the
// value standing at least 0.05 units away from a halfway point). False
// leaves the value to significant_digits.
bool shortest_digits(float magnitude, Digits& d) {
  // "d.ddde+XX" with as few digits as read back as the Single.
  std::array<char, 32> buf{};
  const auto res =
      std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::scientific);
  const char* const end = res.ptr;
  const char* e = std::find(static_cast<const char*>(buf.data()), end, 'e');
  int count = 0;
  for (const char* p = buf.data(); p != e; ++p) {
    if (*p == '.') continue;
    if (count == 7) return false;
    d.digit[static_cast<std::size_t>(count++)] = *p;
  }
  int exponent = 0;
  std::from_chars(e + 2, end, exponent);
  if (e[1] == '-') exponent = -exponent;
  const double spacing =
      static_cast<double>(std::nextafter(magnitude, FLT_MAX)) - static_cast<double>(magnitude);
  return take_if_nearest(d, count, exponent, spacing);
}

// The first and quickest route, for the values of a usual ride (12.5,
// 1234.5, 22.3): the value scaled by the power of ten that puts its 7th
// significant digit in the units (exact in double precision: 24 bits of the
// value and at most 28 of 5^12), rounded to a whole number. When that
// decimal lies within half the Single's spacing of the value and the
// spacing is below 0.9 units of the 7th digit, it is the 7-digit rounding of
// the exact value, as in shortest_digits. False leaves the value to the exact
// route (a decade misjudged at its edge only gives a false).
bool scaled_digits(float magnitude, Digits& d) {
  if (!(magnitude >= 1e-6f && magnitude < 1e7f)) return false;
  const double value = magnitude;
  int decade = 6;
  while (decade > -6 && value < power_of_ten(decade)) --decade;
  const int places = 6 - decade;
  const double scale = power_of_ten(places);
  const double scaled = value * scale;
  const double whole = std::nearbyint(scaled);
  const double spacing = static_cast<double>(std::nextafter(magnitude, FLT_MAX)) - value;
  if (!(std::fabs(scaled - whole) * 2.0 < spacing * scale)) return false;
  if (whole < 1.0 || whole >= 1e7) return false;
  auto digits = static_cast<std::uint32_t>(whole);
  char reversed[8];
  int count = 0;
  while (digits != 0) {
    reversed[count++] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  const int exponent = count - 1 - places;
  for (int i = 0; i < count; ++i) d.digit[static_cast<std::size_t>(i)] = reversed[count - 1 - i];
  return take_if_nearest(d, count, exponent, spacing);
}

// Appends to a number text held in a fixed buffer.
struct TextBuffer {
  char* out;
  std::size_t size = 0;
  void push(char c) { out[size++] = c; }
};

void append_digits(TextBuffer& out, const Digits& d, int from, int to) {
  for (int i = from; i < to; ++i) out.push(d.digit[static_cast<std::size_t>(i)]);
}

}  // namespace

namespace {

// The number text of a nonzero value from its digits: the sign position,
// then the fixed form when it needs at most 7 places before and after the
// point, else the exponent form.
std::size_t lay_out(bool negative, const Digits& d, char* out) {
  TextBuffer text{out};
  text.push(negative ? '-' : ' ');
  const int n = d.count;
  const int e = d.exponent;
  if (e <= 6 && n - 1 - e <= 7) {
    if (e >= 0) {
      append_digits(text, d, 0, std::min(n, e + 1));
      for (int i = n; i < e + 1; ++i) text.push('0');
      if (n > e + 1) {
        text.push('.');
        append_digits(text, d, e + 1, n);
      }
    } else {
      text.push('.');
      for (int i = 0; i < -e - 1; ++i) text.push('0');
      append_digits(text, d, 0, n);
    }
  } else {
    append_digits(text, d, 0, 1);
    if (n > 1) {
      text.push('.');
      append_digits(text, d, 1, n);
    }
    text.push('E');
    text.push(e < 0 ? '-' : '+');
    const int mag = e < 0 ? -e : e;
    if (mag >= 100) text.push(static_cast<char>('0' + mag / 100));
    text.push(static_cast<char>('0' + mag / 10 % 10));
    text.push(static_cast<char>('0' + mag % 10));
  }
  return text.size;
}

std::size_t zero_into(char* out) {
  out[0] = ' ';
  out[1] = '0';
  return 2;
}

}  // namespace

std::size_t format_number_into(Single value, char* out) {
  if (value == 0.0f) return zero_into(out);
  const float magnitude = std::fabs(value);
  Digits d;
  // Between 1e-6 and 1e7 the scaled value finds, quicker, what the shortest
  // digits would; outside, they are the quick route.
  const bool quick = magnitude >= 1e-6f && magnitude < 1e7f ? scaled_digits(magnitude, d)
                                                            : shortest_digits(magnitude, d);
  if (!quick) d = significant_digits(static_cast<double>(magnitude));
  return lay_out(std::signbit(value), d, out);
}

std::size_t format_number_exactly_into(Single value, char* out) {
  if (value == 0.0f) return zero_into(out);
  return lay_out(std::signbit(value), significant_digits(std::fabs(static_cast<double>(value))),
                 out);
}

std::string format_number(Single value) {
  char text[kNumberTextMax];
  return std::string(text, format_number_into(value, text));
}

std::string display_form(Single value) {
  char text[kNumberTextMax + 1];
  const std::size_t size = format_number_into(value, text);
  text[size] = ' ';
  return std::string(text, size + 1);
}

std::string file_form(Single value) {
  char text[kNumberTextMax];
  const std::size_t size = format_number_into(value, text);
  return text[0] == ' ' ? std::string(text + 1, size - 1) : std::string(text, size);
}

std::string format_integer(std::int64_t value) {
  // Works on the unsigned magnitude so that the most negative value has one.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::array<char, 24> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude);
  std::string out(1, value < 0 ? '-' : ' ');
  out.append(buf.data(), res.ptr);
  return out;
}

namespace {

// A number is read from at most this many bytes from its start.
constexpr std::size_t kMaxExamined = 255;
// Significant digits of a decimal number that take part in its value.
constexpr int kMaxSignificant = 18;
// 10^0 to 10^22: the powers of ten that are exact doubles.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// An exponent's magnitude stops growing here.
constexpr int kMaxExponent = 32767;
// The smallest magnitude that a Single cannot hold: halfway between the
// largest Single and 2^128, which rounds (to even) to 2^128.
constexpr double kSingleOverflow = 0x1.ffffffp+127;

bool is_skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// Inside a decimal number these never end it.
bool is_ignored_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  }
  return v < base ? v : -1;
}

// What was read before the suffix: the value (not yet range-checked) and
// whether it was written as a whole number.
struct Scanned {
  double value = 0.0;
  bool whole = true;
  bool out_of_range = false;  // no double holds the decimal value
  // Set when the decimal's Single is not simply the double rounded again.
  bool has_single = false;
  Single single = 0.0f;
};

// &H / &O / & integers. `pos` stands on the ampersand.
Scanned scan_radix(std::string_view text, std::size_t& pos, std::size_t limit) {
  ++pos;
  int base = 8;
  if (pos < limit && (text[pos] == 'H' || text[pos] == 'h')) {
    base = 16;
    ++pos;
  } else if (pos < limit && (text[pos] == 'O' || text[pos] == 'o')) {
    ++pos;
  }
  bool negative = false;
  if (pos < limit && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // Digits beyond 32 bits wrap around; only the low 32 bits are kept.
  std::uint32_t bits = 0;
  for (; pos < limit; ++pos) {
    const int d = digit_value(text[pos], base);
    if (d < 0) break;
    bits = bits * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
  }
  if (negative) bits = 0u - bits;
  std::int32_t integer = 0;
  if (bits <= 0xFFFFu) {
    integer = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
  } else {
    integer = static_cast<std::int32_t>(bits);
  }
  Scanned s;
  s.value = integer;
  return s;
}

// True when the positive value lies exactly halfway between two Singles
// (and is none itself), so that rounding it again to a Single is not the
// same as rounding its decimal to a Single.
bool halfway_between_singles(double value) {
  if (!(value < kSingleOverflow)) return false;
  if (value >= 0x1p-126) {
    // A normal Single keeps 24 of the double's 53 significant bits; the
    // value is halfway when the 29 dropped bits are 1 followed by zeros.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits & 0x1FFFFFFFu) == 0x10000000u;
  }
  const Single rounded = static_cast<Single>(value);
  if (static_cast<double>(rounded) == value) return false;
  const Single other = std::nextafter(rounded, value > rounded ? FLT_MAX : 0.0f);
  return std::fabs(value - rounded) == std::fabs(static_cast<double>(other) - value);
}

// The mantissa of a decimal number as scan_mantissa reads it: the
// significant digits (leading zeros dropped, at most kMaxSignificant kept)
// and the power of ten that places the last of them.
struct DecimalDigits {
  char digits[kMaxSignificant + 16];
  int count = 0;
  std::int64_t mantissa = 0;  // the same digits as an integer
  int scale = 0;
  bool negative = false;
  bool any_digit = false;
  bool whole = true;  // no point
};

// The sign, digits and point of a decimal number, blanks inside ignored.
// True when a second point ended the number (no exponent follows it then).
bool scan_mantissa(std::string_view text, std::size_t& pos, std::size_t limit, DecimalDigits& d) {
  bool seen_sign = false;
  bool seen_mantissa = false;  // a sign, digit or point was read
  bool digit_after_point = false;
  for (; pos < limit; ++pos) {
    const char c = text[pos];
    if (is_ignored_blank(c)) continue;
    if (!seen_mantissa && (c == '+' || c == '-') && !seen_sign) {
      seen_sign = true;
      d.negative = c == '-';
      continue;
    }
    if (is_digit(c)) {
      seen_mantissa = true;
      d.any_digit = true;
      digit_after_point = !d.whole;
      if (d.count == 0 && c == '0') {
        if (!d.whole) --d.scale;
      } else if (d.count < kMaxSignificant) {
        d.digits[d.count++] = c;
        d.mantissa = d.mantissa * 10 + (c - '0');
        if (!d.whole) --d.scale;
      } else if (d.whole) {
        ++d.scale;  // a dropped digit still counts for the magnitude
      }
      continue;
    }
    if (c == '.' && d.whole) {
      seen_mantissa = true;
      d.whole = false;
      continue;
    }
    // A second point ends the number. Right after a digit it stays for the
    // caller; right after the first point it belongs to the number.
    if (c == '.' && !digit_after_point) {
      ++pos;
      return true;
    }
    return false;
  }
  return false;
}

// The exponent after E or D (either case), blanks inside ignored, if one
// stands at `pos`: its value, held at kMaxExponent; `letter` tells whether
// there was one.
int scan_exponent(std::string_view text, std::size_t& pos, std::size_t limit, bool& letter) {
  letter =
      pos < limit && (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd');
  if (!letter) return 0;
  ++pos;
  int exponent = 0;
  bool negative = false;
  bool sign_allowed = true;
  for (; pos < limit; ++pos) {
    const char c = text[pos];
    if (is_ignored_blank(c)) continue;
    if (sign_allowed && (c == '+' || c == '-')) {
      negative = c == '-';
      sign_allowed = false;
      continue;
    }
    if (!is_digit(c)) break;
    sign_allowed = false;
    exponent = std::min(kMaxExponent, exponent * 10 + (c - '0'));
  }
  return negative ? -exponent : exponent;
}

// The value of the digits times 10^power, into `s`.
void decimal_value(DecimalDigits& d, int power, Scanned& s) {
  // Up to 15 digits are an exact integer in a double, and 10^0 to 10^22 are
  // exact doubles, so one multiplication or division rounds the decimal
  // value to the nearest double, exactly as the general conversion below.
  // This covers every number the data file normally holds.
  if (d.count <= 15 && power >= -22 && power <= 22) {
    const auto m = static_cast<double>(d.mantissa);
    const double value = power >= 0 ? m * kPowersOfTen[power] : m / kPowersOfTen[-power];
    // A double halfway between two Singles takes the general route, which
    // rounds such a decimal to its Single directly.
    if (!halfway_between_singles(value)) {
      s.value = d.negative ? -value : value;
      return;
    }
  }
  // "<digits>e<power>" on the stack, read back with correct rounding.
  d.digits[d.count] = 'e';
  const auto res = std::to_chars(d.digits + d.count + 1, d.digits + sizeof d.digits, power);
  double value = 0.0;
  const auto parsed = std::from_chars(d.digits, res.ptr, value, std::chars_format::scientific);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Too large for a double, or so small that it is zero.
    if (power + d.count > 0) {
      s.out_of_range = true;
    }
    value = 0.0;
  } else if (halfway_between_singles(value)) {
    // The double would round to the even Single, while the decimal itself
    // lies to one side of that tie: the Single is rounded from the decimal
    // directly, so that a value always reads back as the Single nearest to
    // its digits.
    Single direct = 0.0f;
    const auto single = std::from_chars(d.digits, res.ptr, direct, std::chars_format::scientific);
    s.has_single = true;
    s.single = single.ec == std::errc{} ? (d.negative ? -direct : direct) : 0.0f;
  }
  s.value = d.negative ? -value : value;
}

// Decimal numbers, blanks inside ignored. `pos` stands on the first byte.
Scanned scan_decimal(std::string_view text, std::size_t& pos, std::size_t limit) {
  Scanned s;
  DecimalDigits d;
  const bool ended = scan_mantissa(text, pos, limit, d);
  s.whole = d.whole;
  int exponent = 0;
  if (ended) {
    // After a second point that ended the number, blanks before its type
    // suffix are passed over as they are everywhere inside a number.
    while (pos < limit && is_ignored_blank(text[pos])) ++pos;
  } else {
    bool letter = false;
    exponent = scan_exponent(text, pos, limit, letter);
    if (letter) s.whole = false;
  }
  if (!d.any_digit || d.count == 0) {
    s.value = 0.0;  // no digit, or only zeros: never -0
    return s;
  }
  decimal_value(d, d.scale + exponent, s);
  return s;
}

// The value of a plain decimal of at most 15 significant digits, read as
// the integer `mantissa` times 10^power (power from 0 down): one correctly
// rounded division, as on scan_decimal's exact route. False for a power
// below -22 or a value halfway between two Singles, which scan_decimal
// handles.
bool plain_value(std::uint64_t mantissa, int power, bool negative, double& value) {
  if (mantissa == 0) {
    value = 0.0;  // only zeros: never -0
    return true;
  }
  if (power < -22) return false;
  const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[-power];
  if (halfway_between_singles(magnitude)) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

// The common decimals of a data file and of typed input ("-12.375", ".5",
// "42"): an optional sign, digits and at most one point, read from `stop`
// up to the first other byte or `limit`, where `stop` is left. True when
// they hold at least one digit, at most 15 significant digits and a power
// of ten from 10^-22: then `value` is the one scan_decimal's exact route
// gives for them (one correctly rounded multiplication or division),
// reached without its per-byte bookkeeping. False leaves them to
// scan_decimal, which also handles a value halfway between two Singles.
bool scan_plain_decimal(std::string_view text, std::size_t& stop, std::size_t limit,
                        double& value) {
  const char* const data = text.data();
  std::size_t pos = stop;  // a local, so that it stays in a register
  bool negative = false;
  if (pos < limit && (data[pos] == '-' || data[pos] == '+')) {
    negative = data[pos] == '-';
    ++pos;
  }
  const std::size_t first = pos;
  std::uint64_t mantissa = 0;  // wraps only past 19 digits, which are refused
  // Takes a run of digits into the mantissa; their count.
  const auto take_digits = [&] {
    const std::size_t from = pos;
    for (; pos < limit; ++pos) {
      const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(data[pos])) - '0';
      if (d > 9) break;
      mantissa = mantissa * 10 + d;
    }
    return pos - from;
  };
  while (pos < limit && data[pos] == '0') ++pos;  // leading zeros
  std::size_t count = take_digits();              // significant digits
  int power = 0;                                  // the power of ten of the last digit
  bool point = false;
  if (pos < limit && data[pos] == '.') {
    point = true;
    ++pos;
    const std::size_t fraction = pos;
    if (count == 0) {
      while (pos < limit && data[pos] == '0') ++pos;
    }
    count += take_digits();
    power = -static_cast<int>(pos - fraction);
  }
  stop = pos;
  if (pos - first == (point ? 1u : 0u)) return false;  // no digit at all
  if (count > 15) return false;
  return plain_value(mantissa, power, negative, value);
}

// A run of at most this many digits never wraps an unsigned 64-bit integer.
constexpr int kDigitsWithoutWrap = 19;

// An exponent: E (or D, either case), a sign, one to three digits. Its
// value goes to `exponent`; null when the bytes at `p` are none.
const char* exponent_at(const char* p, const char* last, int& exponent) {
  if (p == last || (*p != 'E' && *p != 'e' && *p != 'D' && *p != 'd')) return p;
  ++p;
  const bool down = p != last && *p == '-';
  if (p != last && (*p == '-' || *p == '+')) ++p;
  const char* const first = p;
  int magnitude = 0;
  for (; p != last && *p >= '0' && *p <= '9'; ++p) {
    if (p - first == 3) return nullptr;
    magnitude = magnitude * 10 + (*p - '0');
  }
  if (p == first) return nullptr;
  exponent = down ? -magnitude : magnitude;
  return p;
}

}  // namespace

// parse_short_decimal's reading, a byte at a time (its value as
// short_decimal::value_of explains).
const char* parse_short_decimal_bytewise(const char* first, const char* last, Single& value,
                                         DecimalShape* shape) {
  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  std::uint64_t mantissa = 0;
  int digits = 0;
  const auto take_digits = [&] {
    const int before = digits;
    for (; p != last; ++p, ++digits) {
      const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
      if (d > 9) break;
      mantissa = mantissa * 10 + d;
    }
    return digits - before;
  };
  take_digits();
  int fraction = 0;  // the digits after the point
  if (p != last && *p == '.') {
    ++p;
    fraction = take_digits();
  }
  if (digits == 0 || digits > kDigitsWithoutWrap) return nullptr;
  int exponent = 0;
  const char* const mantissa_end = p;
  p = exponent_at(p, last, exponent);
  if (p == nullptr || mantissa >= short_decimal::kExactSingleLimit) return nullptr;
  const int power = exponent - fraction;
  if (power < -10 || power > 10) return nullptr;
  value = short_decimal::value_of(mantissa, power, negative);
  if (shape != nullptr) {
    digits += static_cast<int>(
        std::count_if(mantissa_end, p, [](char c) { return c >= '0' && c <= '9'; }));
    *shape = DecimalShape{power, digits};
  }
  return p;
}

ParsedNumber parse_number(std::string_view text, std::size_t start) {
  start = std::min(start, text.size());
  const std::size_t limit = start + std::min(kMaxExamined, text.size() - start);
  std::size_t pos = start;
  while (pos < limit && is_skipped(text[pos])) ++pos;

  const bool radix = pos < limit && text[pos] == '&';
  if (!radix) {
    // A plain decimal up to the limit: no suffix and nothing after it, and
    // its magnitude is far from the Single range's ends.
    double plain = 0.0;
    std::size_t end = pos;
    if (scan_plain_decimal(text, end, limit, plain) && end == limit) {
      ParsedNumber result;
      result.exact = plain;
      result.value = static_cast<Single>(plain);
      result.next = limit;
      return result;
    }
  }
  const auto refused = [](ErrorCode code) {
    ParsedNumber result;
    result.refusal = code;
    return result;
  };
  const Scanned s = radix ? scan_radix(text, pos, limit) : scan_decimal(text, pos, limit);

  // The type suffix is judged before the range, so a wrong suffix on a
  // value that is also too large reports the suffix.
  if (pos < limit) {
    const char c = text[pos];
    if (c == '!' || c == '#') {
      ++pos;
    } else if (c == '%') {
      if (!s.whole || s.out_of_range || s.value < -32768.0 || s.value > 32767.0) {
        return refused(ErrorCode::TypeMismatch);
      }
      ++pos;
    } else if (c == '&') {
      if (!s.whole || s.out_of_range || s.value < -2147483648.0 || s.value > 2147483647.0) {
        return refused(ErrorCode::TypeMismatch);
      }
      ++pos;
    }
  }
  if (s.out_of_range || std::fabs(s.value) >= kSingleOverflow) {
    return refused(ErrorCode::Overflow);
  }
  while (pos < limit && is_skipped(text[pos])) ++pos;

  ParsedNumber result;
  result.exact = s.value == 0.0 ? 0.0 : s.value;
  result.value = s.has_single ? s.single : static_cast<Single>(result.exact);
  if (result.value == 0.0f) result.value = 0.0f;  // a value too small for a Single: +0
  result.next = pos;
  return result;
}

std::size_t skip_typed_blanks(std::string_view line, std::size_t pos) {
  // The blanks of a typed line: space, tab and line feed.
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\n')) ++pos;
  return pos;
}

TypedNumber read_typed_number(std::string_view line) {
  TypedNumber typed;
  typed.parsed = parse_number(line, skip_typed_blanks(line, 0));
  typed.leftover =
      !typed.parsed.refusal && skip_typed_blanks(line, typed.parsed.next) < line.size();
  return typed;
}

NumberShape number_shape(std::string_view text) {
  NumberShape shape;
  std::size_t first = 0;  // past the leading 0s and signs
  while (first < text.size() && (text[first] == '0' || text[first] == '-' || text[first] == '+')) {
    ++first;
  }
  bool after_point = false;
  std::size_t zeros = 0;  // 0s after the point not yet followed by another digit
  bool started = false;   // a significant digit met
  std::size_t pos = first;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c >= '1' && c <= '9') {
      shape.decimals += after_point;
      shape.digits += zeros + 1;
      zeros = 0;
      started = true;
    } else if (c == '0') {
      shape.decimals += after_point;
      if (after_point) {
        zeros += started;
      } else {
        shape.digits += started;
      }
    } else if (c == '.') {
      after_point = true;
    } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      break;
    }
  }
  if (pos < text.size()) {
    shape.exponent = pos + 1;
    for (++pos; pos < text.size(); ++pos) shape.digits += text[pos] >= '0' && text[pos] <= '9';
  }
  return shape;
}

bool kept_as_typed(std::string_view text, const ParsedNumber& parsed) {
  // Six significant digits always come back from a Single as they were.
  if (number_shape(text).digits <= 6 || parsed.refusal) return true;
  char stored[kNumberTextMax];
  const std::size_t size = format_number_into(parsed.value, stored);
  return parse_number(std::string_view(stored, size)).exact == parsed.exact;
}

}  // namespace velotrak
