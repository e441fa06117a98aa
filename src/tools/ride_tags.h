#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velotrak {

// Tags that a rider writes into a ride's comment, among its other words,
// as hledger keeps them in its comments: a word `#name` is a flag
// (`#commute`, `#indoor`), a word `name:value` a tag with a value
// (`bike:gravel`, `climb:650m`). Words are separated by blanks. A name
// starts with a letter and holds letters, digits, '-' and '_'; names are
// matched without regard to case. A value is the rest of the word (no
// blank in it, not empty). Punctuation that ends a sentence (`.,;!?`) after
// a tag belongs to the sentence, not to the tag. A '#' inside a word
// (`no#tag`), a time (`12:30`) or a URL's scheme with nothing after it are
// no tags.
struct RideTag {
  std::string name;   // lower case
  std::string value;  // empty for a flag
  bool flag = false;
  friend bool operator==(const RideTag&, const RideTag&) = default;
};

// A tag as it stands in the comment: its name as written and its value,
// views into the comment.
struct TagView {
  std::string_view name;
  std::string_view value;  // empty for a flag
  bool flag = false;
};

// The tag that a word of a comment is (blanks around it taken off); nothing
// when it is none.
std::optional<TagView> word_tag(std::string_view word);

// Whether two tag names are the same without regard to case.
bool same_tag_name(std::string_view a, std::string_view b);

// Calls `each(const TagView&)` with every tag of the comment, in the order
// they stand, until it returns true; without a copy of any text.
template <typename Each>
void for_each_tag(std::string_view comment, Each each) {
  // Every tag holds '#' or ':'; most comments hold neither. (Two searches
  // for one byte each: find_first_of would look up every byte in a set.)
  if (comment.find('#') == std::string_view::npos && comment.find(':') == std::string_view::npos) {
    return;
  }
  std::size_t at = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (at < comment.size()) {
    while (at < comment.size() && blank(comment[at])) ++at;
    std::size_t end = at;
    while (end < comment.size() && !blank(comment[end])) ++end;
    if (end > at) {
      if (const std::optional<TagView> tag = word_tag(comment.substr(at, end - at))) {
        if (each(*tag)) return;
      }
    }
    at = end;
  }
}

// The tags of a comment, in the order they stand.
std::vector<RideTag> read_tags(std::string_view comment);

// Whether the comment has the tag `name` (a flag, or a tag with a value).
bool has_tag(std::string_view comment, std::string_view name);

// The value of the first tag `name` with a value; nothing when there is none.
std::optional<std::string> tag_value(std::string_view comment, std::string_view name);

// Whether `name` can be a tag's name (for options like --tag NAME).
bool is_tag_name(std::string_view name);

// A tag's height text, `climb:650m` or `climb:2133ft`: the height in metres;
// nothing for any other text. A bare number is not read: the unit (in
// either case) is part of the value.
std::optional<double> climb_metres(std::string_view value);

}  // namespace velotrak
