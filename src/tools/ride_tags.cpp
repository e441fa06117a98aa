/*
 * Recognises tags in the words of a ride's comment and reads heights from their values.
 * for_each_tag cuts the comment into words and asks word_tag about each; the lookups here are
 * callbacks on that walk whose return value says whether to stop. Tags travel as views into the
 * comment and are copied only where a result must outlive it. Case is folded for ASCII letters
 * alone, whatever the locale.
 */
#include "tools/ride_tags.h"

#include <charconv>
#include <cmath>

namespace velotrak {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '-' || c == '_'; }
bool ends_sentence(char c) { return c == '.' || c == ',' || c == ';' || c == '!' || c == '?'; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The word without the punctuation that ends a sentence after it.
std::string_view without_closing_punctuation(std::string_view word) {
  while (!word.empty() && ends_sentence(word.back())) word.remove_suffix(1);
  return word;
}

char lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

RideTag owned(const TagView& tag) {
  return RideTag{lower(tag.name), std::string(tag.value), tag.flag};
}

}  // namespace

std::optional<TagView> word_tag(std::string_view word) {
  // Done before the tests, so "#commute," is the flag commute, while "note:!" shrinks to "note:"
  // and is no tag.
  word = without_closing_punctuation(word);
  if (word.size() >= 2 && word.front() == '#') {
    const std::string_view name = word.substr(1);
    if (!is_tag_name(name)) return std::nullopt;
    return TagView{name, {}, true};
  }
  const std::size_t colon = word.find(':');
  // The first colon splits the word, so "a:b:c" has the value "b:c". A colon at the end leaves no
  // value and is refused.
  if (colon == std::string_view::npos || colon + 1 >= word.size()) return std::nullopt;
  const std::string_view name = word.substr(0, colon);
  if (!is_tag_name(name)) return std::nullopt;
  return TagView{name, word.substr(colon + 1), false};
}

bool same_tag_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_char(a[i]) != lower_char(b[i])) return false;
  }
  return true;
}

bool is_tag_name(std::string_view name) {
  if (name.empty() || !is_letter(name.front())) return false;
  for (const char c : name) {
    if (!is_name_char(c)) return false;
  }
  return true;
}

std::vector<RideTag> read_tags(std::string_view comment) {
  std::vector<RideTag> tags;
  for_each_tag(comment, [&](const TagView& tag) {
    tags.push_back(owned(tag));
    // False keeps the walk going, so repeated tags are all collected.
    return false;
  });
  return tags;
}

bool has_tag(std::string_view comment, std::string_view name) {
  bool found = false;
  // The assignment is also the return value: the walk ends at the first match.
  for_each_tag(comment, [&](const TagView& tag) { return found = same_tag_name(tag.name, name); });
  return found;
}

std::optional<std::string> tag_value(std::string_view comment, std::string_view name) {
  std::optional<std::string> value;
  for_each_tag(comment, [&](const TagView& tag) {
    // A flag of the same name is passed over: "#climb climb:650m" still gives "650m".
    if (tag.flag || !same_tag_name(tag.name, name)) return false;
    value = std::string(tag.value);
    return true;
  });
  return value;
}

std::optional<double> climb_metres(std::string_view value) {
  double factor = 0.0;
  // The unit in either case: 650m, 650M, 2133ft, 2133FT.
  const auto ends_with = [&](std::string_view unit) {
    if (value.size() < unit.size()) return false;
    const std::string_view end = value.substr(value.size() - unit.size());
    for (std::size_t i = 0; i < unit.size(); ++i) {
      // Setting bit 0x20 turns an ASCII capital into its small letter; only the two cases of a
      // letter give that letter, so no other byte matches.
      if ((end[i] | 0x20) != unit[i]) return false;
    }
    return true;
  };
  if (ends_with("ft")) {
    factor = 0.3048;
    value.remove_suffix(2);
  } else if (ends_with("m")) {
    factor = 1.0;
    value.remove_suffix(1);
  } else {
    return std::nullopt;
  }
  // from_chars would also take a minus sign or "inf"; asking for a digit first refuses both.
  if (value.empty() || !is_digit(value.front())) return std::nullopt;
  double number = 0.0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, number, std::chars_format::fixed);
  // The number must fill all the text before the unit. The fixed format stops at an exponent, so
  // "1e3m" is refused, while "2133ft" gives 2133 * 0.3048 = 650.1384.
  if (error != std::errc() || stop != end || !std::isfinite(number)) return std::nullopt;
  return number * factor;
}

}  // namespace velotrak
