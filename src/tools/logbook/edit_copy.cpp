#include "tools/logbook/edit_copy.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/cp437.h"
#include "base/utf8.h"
#include "data/end_mark.h"
#include "data/ride_format.h"
#include "tools/reports/output_text.h"

namespace velotrak {

namespace {

// The UTF-8 of every byte's character in the copy: the bytes below 128 as
// they are, the others as their code page 437 glyph.
struct CopyTable {
  std::array<std::array<char, 3>, 256> bytes{};
  std::array<std::uint8_t, 256> length{};
};

const CopyTable& copy_table() {
  static const CopyTable table = [] {
    CopyTable t;
    for (int byte = 0; byte < 256; ++byte) {
      std::string text;
      if (byte < 0x80) {
        text += static_cast<char>(byte);
      } else {
        append_glyph_utf8(text, static_cast<std::uint8_t>(byte));
      }
      const auto b = static_cast<std::size_t>(byte);
      t.length[b] = static_cast<std::uint8_t>(text.size());
      for (std::size_t i = 0; i < text.size(); ++i) t.bytes[b][i] = text[i];
    }
    return t;
  }();
  return table;
}

// A byte that the encoder passes on as it is, neither a line end, nor 0x00,
// nor 0x1A, nor a byte of 128 or more.
bool plain(unsigned char c) {
  return c < 0x80 && c != '\r' && c != '\n' && c != 0 && c != kEndOfData;
}

std::string hex_byte(unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[byte >> 4] + kHex[byte & 0x0F];
}

std::string code_point_text(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // At least four digits, as the code charts write them.
  int shift = 12;
  while (shift < 20 && (c >> (shift + 4)) != 0) shift += 4;
  std::string text = "U+";
  for (; shift >= 0; shift -= 4) text += kHex[(c >> shift) & 0xF];
  return text;
}

// The letter that a base letter and a combining accent make together, for
// the accented letters of code page 437 (an editor or a keyboard may give
// é as e followed by U+0301); nothing for any other pair.
std::optional<char32_t> composed(char base, char32_t accent) {
  struct Pair {
    char base;
    char32_t accent;
    char32_t letter;
  };
  static constexpr Pair kPairs[] = {
      {'a', 0x300, 0xE0}, {'a', 0x301, 0xE1}, {'a', 0x302, 0xE2}, {'a', 0x308, 0xE4},
      {'a', 0x30A, 0xE5}, {'c', 0x327, 0xE7}, {'e', 0x300, 0xE8}, {'e', 0x301, 0xE9},
      {'e', 0x302, 0xEA}, {'e', 0x308, 0xEB}, {'i', 0x300, 0xEC}, {'i', 0x301, 0xED},
      {'i', 0x302, 0xEE}, {'i', 0x308, 0xEF}, {'n', 0x303, 0xF1}, {'o', 0x300, 0xF2},
      {'o', 0x301, 0xF3}, {'o', 0x302, 0xF4}, {'o', 0x308, 0xF6}, {'u', 0x300, 0xF9},
      {'u', 0x301, 0xFA}, {'u', 0x302, 0xFB}, {'u', 0x308, 0xFC}, {'y', 0x308, 0xFF},
      {'A', 0x308, 0xC4}, {'A', 0x30A, 0xC5}, {'C', 0x327, 0xC7}, {'E', 0x301, 0xC9},
      {'N', 0x303, 0xD1}, {'O', 0x308, 0xD6}, {'U', 0x308, 0xDC},
  };
  for (const Pair& pair : kPairs) {
    if (pair.base == base && pair.accent == accent) return pair.letter;
  }
  return std::nullopt;
}

constexpr char32_t kByteOrderMark = 0xFEFF;

}  // namespace

void EditCopyEncoder::add(std::string_view bytes, std::string& out) {
  const CopyTable& table = copy_table();
  std::size_t i = 0;
  while (i < bytes.size()) {
    // A run of bytes that pass as they are, in one append.
    std::size_t run = i;
    while (run < bytes.size() && plain(static_cast<unsigned char>(bytes[run]))) ++run;
    if (saw_mark_ && !data_after_mark_) {
      data_after_mark_ = holds_data(bytes.data() + i, bytes.data() + std::max(run, i + 1));
    }
    if (run > i) {
      out.append(bytes.data() + i, run - i);
      after_cr_ = false;
      line_open_ = true;
      i = run;
      continue;
    }
    const auto c = static_cast<unsigned char>(bytes[i++]);
    switch (c) {
      case kEndOfData:
        saw_mark_ = true;
        if (line_open_) out += '\n';
        after_cr_ = false;
        line_open_ = false;
        break;
      case '\0':
        break;  // passed over, as the reader does; CR NUL LF is still CR LF
      case '\r':
        out += '\n';
        after_cr_ = true;
        line_open_ = false;
        break;
      case '\n':
        if (!after_cr_) out += '\n';
        after_cr_ = false;
        line_open_ = false;
        break;
      default:
        out.append(table.bytes[c].data(), table.length[c]);
        after_cr_ = false;
        line_open_ = true;
        break;
    }
  }
}

void EditCopyEncoder::finish(std::string& out) {
  if (line_open_) out += '\n';
  line_open_ = false;
}

bool data_line_of_copy(std::string_view copy_line, std::string& bytes, std::string& error) {
  bytes.clear();
  std::size_t pos = 0;
  while (pos < copy_line.size()) {
    const auto lead = static_cast<unsigned char>(copy_line[pos]);
    if (lead < 0x80) {
      if (lead == 0) {
        error = "a NUL byte (0x00), which the reader passes over";
        return false;
      }
      if (lead == kEndOfData) {
        error = "the control byte 0x1A, which ends the data of the file";
        return false;
      }
      bytes += static_cast<char>(lead);
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    const std::optional<char32_t> c = decode_utf8(copy_line, pos);
    if (!c) {
      error = "the byte " + hex_byte(lead) + " is not UTF-8 (the copy must be saved as UTF-8)";
      return false;
    }
    const std::string_view character = copy_line.substr(start, pos - start);
    // A byte order mark that an editor put first is no text of the line.
    if (*c == kByteOrderMark && start == 0) continue;
    if (!bytes.empty()) {
      if (const std::optional<char32_t> letter = composed(bytes.back(), *c)) {
        bytes.back() = static_cast<char>(*unicode_to_cp437(*letter));
        continue;
      }
    }
    const std::optional<std::uint8_t> byte = unicode_to_cp437(*c);
    if (!byte) {
      error = "'" + std::string(character) + "' (" + code_point_text(*c) +
              ") is a character that code page 437 lacks";
      return false;
    }
    if (*byte == kEndOfData) {
      error = "'" + std::string(character) +
              "' stands for the byte 0x1A, which ends the data of the file";
      return false;
    }
    bytes += static_cast<char>(*byte);
  }
  return true;
}

void LineSplitter::add(std::string_view block) {
  std::size_t i = 0;
  while (i < block.size()) {
    // The bytes up to the next line end belong to the line.
    std::size_t stop = i;
    while (stop < block.size() && block[stop] != '\r' && block[stop] != '\n') ++stop;
    if (stop > i) {
      after_cr_ = false;
      line_open_ = true;
      const std::size_t room = too_long_ ? 0 : max_line_ - line_.size();
      const std::size_t take = std::min(room, stop - i);
      line_.append(block.data() + i, take);
      if (take < stop - i) too_long_ = true;
      i = stop;
      continue;
    }
    const char c = block[i++];
    if (c == '\n' && after_cr_) {
      after_cr_ = false;  // the LF of CR LF
      continue;
    }
    after_cr_ = c == '\r';
    end_line();
  }
}

void LineSplitter::finish() {
  if (line_open_) end_line();
}

void LineSplitter::end_line() {
  each_(++number_, line_, too_long_);
  line_.clear();
  too_long_ = false;
  line_open_ = false;
}

}  // namespace velotrak
