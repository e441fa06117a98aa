/*
 * Each helper builds a new string and leaves its argument as it was; those that take a number test
 * it before casting, so a negative count never turns into a huge std::size_t.
 */
#include "console/text_ops.h"

#include "base/fatal_error.h"

namespace velotrak {

std::string to_upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string trim_left(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // A text of blanks only must leave here, since substr(npos) would throw.
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first));
}

std::string trim_right(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) return {};
  return std::string(text.substr(0, last + 1));
}

std::string left_part(std::string_view text, int count) {
  if (count < 0) fatal_error(ErrorCode::IllegalFunctionCall);
  // substr stops at the end of the text, so a count of 5 on "abc" gives "abc".
  return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string repeat_char(int count, std::string_view text) {
  // The empty text is refused before the count is looked at.
  if (text.empty()) fatal_error(ErrorCode::IllegalFunctionCall);
  if (count < 0) fatal_error(ErrorCode::IllegalFunctionCall);
  // Only the first byte is repeated: 3 and "ab" give "aaa".
  return std::string(static_cast<std::size_t>(count), text.front());
}

std::string char_of(int code) {
  if (code < 0 || code > 255) fatal_error(ErrorCode::IllegalFunctionCall);
  return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

}  // namespace velotrak
