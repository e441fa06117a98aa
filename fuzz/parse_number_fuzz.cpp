// Arbitrary text through parse_number, and arbitrary Single bit patterns
// through format_number.
//
// parse_number never crashes and raises nothing: it refuses a text only
// with Overflow or Type mismatch, keeps `next` inside the text and returns
// only finite values. For a plain
// decimal (sign, digits, one point, exponent) its double must be the C
// library's reading of its first 18 significant digits (later ones count as
// zeros), its value the Single nearest to those digits, and Overflow must
// come exactly when that double is at or beyond the Single range.
//
// parse_short_decimal, which reads the usual number of a data file from an
// 8-byte word, gives what its byte-by-byte route gives for every text: the
// same end, value bits and shape (the fuzzer's buffer is exactly the text,
// so a read past it is caught).
//
// format_number of every finite Single gives 2 to 13 bytes that read back
// whole, as the Single nearest to them. Seven digits cannot tell every pair
// of Singles apart, and next to a power of ten that no Single holds the
// text may read back as the Single on the other side of it (1E+28 reads
// as 9.999999E+27): the value read back must then lie within one unit of
// the seventh digit, and its text must read back to itself.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/error_code.h"
#include "data/number_text.h"
#include "data/short_decimal.h"

namespace {

using velotrak::ErrorCode;
using velotrak::Single;

// The smallest magnitude whose Single would exceed the largest Single.
constexpr double kSingleOverflow = 0x1.ffffffp+127;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True for [+-]digits[.digits][(e|E)[+-]digits] with at least one mantissa
// digit and an exponent of at most four digits: the texts whose value the
// C library gives independently of parse_number.
bool is_plain_decimal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  int digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t first = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    if (i == first || i - first > 4) return false;
  }
  return i == t.size();
}

// The text with every significant digit after the 18th made a zero: only
// the first 18 take part in the value.
std::string first_18_digits(std::string_view t) {
  std::string out(t);
  int significant = 0;
  for (char& c : out) {
    if (c == 'e' || c == 'E') break;
    if (!is_digit(c) || (significant == 0 && c == '0')) continue;
    if (++significant > 18) c = '0';
  }
  return out;
}

void check_plain_decimal(std::string_view text) {
  if (text.size() > 200 || !is_plain_decimal(text)) return;
  const std::string c_text = first_18_digits(text);
  const double wide = std::strtod(c_text.c_str(), nullptr);
  const bool overflow = std::isinf(wide) || std::fabs(wide) >= kSingleOverflow;
  const velotrak::ParsedNumber p = velotrak::parse_number(text);
  if (p.refusal) {
    if (!overflow || *p.refusal != ErrorCode::Overflow) std::abort();
    return;
  }
  if (overflow || p.next != text.size()) std::abort();
  if (p.exact != wide && !(p.exact == 0.0 && wide == 0.0)) std::abort();
  const float nearest = std::strtof(c_text.c_str(), nullptr);
  if (p.value != nearest) std::abort();
}

void check_format(Single value) {
  if (!std::isfinite(value)) return;
  const std::string printed = velotrak::format_number(value);
  if (printed.size() < 2 || printed.size() > 13) std::abort();
  // The quick routes to the digits give what the exact route alone gives.
  char exact[velotrak::kNumberTextMax];
  if (printed != std::string(exact, velotrak::format_number_exactly_into(value, exact))) {
    std::abort();
  }
  if (printed[0] != (std::signbit(value) && value != 0.0f ? '-' : ' ')) std::abort();
  const velotrak::ParsedNumber again = velotrak::parse_number(printed);
  if (again.next != printed.size()) std::abort();
  if (again.value != std::strtof(printed.c_str(), nullptr)) std::abort();
  const std::string second = velotrak::format_number(again.value);
  if (second != printed) {
    const double a = std::fabs(static_cast<double>(value));
    if (std::fabs(static_cast<double>(again.value) - static_cast<double>(value)) > a * 1e-6) {
      std::abort();
    }
    const velotrak::ParsedNumber third = velotrak::parse_number(second);
    if (velotrak::format_number(third.value) != second) std::abort();
  }
  // The file form drops only the blank of the sign position.
  const std::string file = velotrak::file_form(value);
  if (file != (printed[0] == ' ' ? printed.substr(1) : printed)) std::abort();
}

void check_short_decimal(std::string_view text) {
  const char* const first = text.data();
  const char* const last = first + text.size();
  Single word_value = 0.0f, byte_value = 0.0f;
  velotrak::DecimalShape word_shape, byte_shape;
  const char* const word = velotrak::parse_short_decimal(first, last, word_value, &word_shape);
  const char* const byte =
      velotrak::parse_short_decimal_bytewise(first, last, byte_value, &byte_shape);
  if (word != byte) std::abort();
  if (word == nullptr) return;
  if (std::memcmp(&word_value, &byte_value, sizeof word_value) != 0) std::abort();
  if (word_shape.last_digit_power != byte_shape.last_digit_power) std::abort();
  if (word_shape.digits != byte_shape.digits) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    velotrak::parse_number({});
    return 0;
  }
  // The first byte picks the start position, the rest is the text.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t start = text.empty() ? 0 : data[0] % (text.size() + 1);
  // Nothing is raised: a refusal is Overflow or Type mismatch with the
  // value 0.
  const velotrak::ParsedNumber p = velotrak::parse_number(text, start);
  if (p.refusal) {
    if (*p.refusal != ErrorCode::Overflow && *p.refusal != ErrorCode::TypeMismatch) std::abort();
    if (p.value != 0.0f) std::abort();
  } else {
    if (p.next < start || p.next > text.size()) std::abort();
    if (!std::isfinite(p.value) || !std::isfinite(p.exact)) std::abort();
    check_format(p.value);
  }
  check_plain_decimal(text);
  check_short_decimal(text.substr(start));
  // The first four bytes of the text as the bits of a Single.
  if (text.size() >= 4) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, text.data(), sizeof bits);
    Single value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    check_format(value);
  }
  return 0;
}
