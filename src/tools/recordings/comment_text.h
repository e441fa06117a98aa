#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data/ride_format.h"

namespace velotrak {

// The longest comment made from a recording's name, in bytes.
inline constexpr std::size_t max_comment_size = kLongestComment;

// Builds a comment from a UTF-8 name that arrives in pieces (as an XML
// parser hands out text), keeping only what the comment needs: the name is
// cut as it is read, so a name of any length costs max_comment_size bytes.
//
// The rules: each invalid sequence (as base/utf8.h tells them) as '?', runs of white space as one
// blank and none at the start, each character as its code page 437 byte, a double quote as an
// apostrophe, cut to max_comment_size bytes. A character the code page lacks becomes the nearest
// it has (a letter without its accent, dashes '-', curly quotes straight, an ellipsis "..."), or
// is left out (an emoji, a Chinese character). Control characters, and characters whose byte
// would be a control byte (below 0x20, or 0x7F), become '?', so that no line end or end-of-file
// byte enters the file.
class CommentBuilder {
 public:
  void append(std::string_view utf8);
  // The comment of everything appended (a sequence cut short at the end
  // counts as invalid). The builder is empty again afterwards.
  std::string finish();
  bool full() const { return comment_.size() >= max_comment_size; }

 private:
  void decode_pending(bool at_end);
  void emit(char32_t code_point);
  static std::string_view text_of(char32_t code_point, unsigned char& byte);

  std::string comment_;
  unsigned char pending_[4] = {};  // the start of a multi-byte sequence
  std::size_t pending_size_ = 0;
  bool blank_pending_ = false;
};

// The comment of a whole name, by the rules of CommentBuilder.
std::string comment_from_name(std::string_view utf8_name);

}  // namespace velotrak
