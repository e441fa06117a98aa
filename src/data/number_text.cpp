#include "data/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "devices/run_time_error.h"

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

void append_digits(std::string& out, const Digits& d, int from, int to) {
  for (int i = from; i < to; ++i) out.push_back(d.digit[static_cast<std::size_t>(i)]);
}

}  // namespace

std::string format_number(Single value) {
  if (value == 0.0f) return " 0";
  std::string out;
  out.reserve(13);
  out.push_back(std::signbit(value) ? '-' : ' ');
  const Digits d = significant_digits(std::fabs(static_cast<double>(value)));
  const int n = d.count;
  const int e = d.exponent;
  if (e <= 6 && n - 1 - e <= 7) {
    if (e >= 0) {
      append_digits(out, d, 0, std::min(n, e + 1));
      for (int i = n; i < e + 1; ++i) out.push_back('0');
      if (n > e + 1) {
        out.push_back('.');
        append_digits(out, d, e + 1, n);
      }
    } else {
      out.push_back('.');
      for (int i = 0; i < -e - 1; ++i) out.push_back('0');
      append_digits(out, d, 0, n);
    }
  } else {
    append_digits(out, d, 0, 1);
    if (n > 1) {
      out.push_back('.');
      append_digits(out, d, 1, n);
    }
    out.push_back('E');
    out.push_back(e < 0 ? '-' : '+');
    const int mag = e < 0 ? -e : e;
    if (mag >= 100) out.push_back(static_cast<char>('0' + mag / 100));
    out.push_back(static_cast<char>('0' + mag / 10 % 10));
    out.push_back(static_cast<char>('0' + mag % 10));
  }
  return out;
}

std::string display_form(Single value) { return format_number(value) + " "; }

std::string file_form(Single value) {
  std::string text = format_number(value);
  if (text.front() == ' ') text.erase(0, 1);
  return text;
}

std::string format_integer(std::int64_t value) {
  // Works on the unsigned magnitude so that the most negative value has one.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
  std::array<char, 24> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude);
  std::string out(1, value < 0 ? '-' : ' ');
  out.append(buf.data(), res.ptr);
  return out;
}

// STUB: replaced by the full reader.
ParsedNumber parse_number(std::string_view, std::size_t start) {
  return ParsedNumber{0.0f, 0.0, start};
}

}  // namespace velotrak
