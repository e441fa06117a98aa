#include "tools/recordings/comment_text.h"

#include <utility>

#include "base/cp437.h"
#include "base/utf8.h"

namespace velotrak {

namespace {

constexpr char32_t invalid = 0xFFFD;

bool is_white_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 ||
         c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// The letters of U+00C0 to U+017F without their marks ('x' for the sign
// of multiplication, '/' for that of division), for those that code page
// 437 lacks.
// clang-format off
constexpr std::string_view latin_letters =
      "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty"
      "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
      "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// clang-format on

// The nearest text that code page 437 has for a character it lacks (dashes
// as '-', curly quotes straight, an ellipsis as "..."); empty for none.
std::string_view nearest_text(char32_t c) {
  if (c >= 0xC0 && c < 0xC0 + latin_letters.size()) return latin_letters.substr(c - 0xC0, 1);
  if ((c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0x2043) return "-";
  if ((c >= 0x2018 && c <= 0x201F) || c == 0x2032 || c == 0x2033 || c == 0x00B4) return "'";
  if (c == 0x2026) return "...";
  if (c == 0x2022 || c == 0x2027) return "*";
  if (c == 0x2039) return "<";
  if (c == 0x203A) return ">";
  if (c == 0x2044) return "/";
  return {};
}

}  // namespace

void CommentBuilder::append(std::string_view utf8) {
  for (const char c : utf8) {
    if (full()) return;
    pending_[pending_size_++] = static_cast<unsigned char>(c);
    decode_pending(false);
  }
}

// Decodes what the pending bytes allow: each whole sequence as its
// character, each invalid one as U+FFFD; a sequence that may still go on
// waits for its next byte, unless the name has ended.
void CommentBuilder::decode_pending(bool at_end) {
  while (pending_size_ > 0 && !full()) {
    const Utf8Sequence sequence =
        read_utf8(std::string_view(reinterpret_cast<const char*>(pending_), pending_size_));
    if (sequence.kind == Utf8Sequence::Kind::cut && !at_end) return;
    emit(sequence.kind == Utf8Sequence::Kind::complete ? sequence.code_point : invalid);
    const std::size_t used =
        sequence.kind == Utf8Sequence::Kind::cut ? pending_size_ : sequence.length;
    for (std::size_t i = used; i < pending_size_; ++i) pending_[i - used] = pending_[i];
    pending_size_ -= used;
  }
}

// The text of one character in the comment: its byte, its nearest, or
// nothing.
std::string_view CommentBuilder::text_of(char32_t c, unsigned char& byte) {
  byte = '?';
  if (c == '"') {
    byte = '\'';
  } else if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != invalid) {
    const auto mapped = unicode_to_cp437(c);
    if (mapped && *mapped >= 0x20 && *mapped != 0x7F) {
      byte = *mapped;
    } else if (!mapped) {
      return nearest_text(c);  // a character the code page lacks
    }
  }
  return {reinterpret_cast<const char*>(&byte), 1};
}

void CommentBuilder::emit(char32_t c) {
  if (full()) return;
  if (is_white_space(c)) {
    blank_pending_ = !comment_.empty();
    return;
  }
  unsigned char byte = 0;
  const std::string_view text = text_of(c, byte);
  if (text.empty()) return;
  if (blank_pending_) {
    comment_ += ' ';
    blank_pending_ = false;
    if (full()) return;
  }
  comment_.append(text.substr(0, max_comment_size - comment_.size()));
}

std::string CommentBuilder::finish() {
  decode_pending(true);  // a sequence cut short by the end is invalid
  pending_size_ = 0;
  blank_pending_ = false;
  return std::exchange(comment_, std::string());
}

std::string comment_from_name(std::string_view utf8_name) {
  CommentBuilder builder;
  builder.append(utf8_name);
  return builder.finish();
}

}  // namespace velotrak
