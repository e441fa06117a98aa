#pragma once

#include <cstdint>

namespace velotrak {

// One key of the keyboard buffer: a character key (code 1 to 255) or a key
// without a character (code 0 and the PC scan code of the combination).
struct Key {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;

  static constexpr Key character(std::uint8_t c) { return Key{c, 0}; }
  static constexpr Key scan_code(std::uint8_t s) { return Key{0, s}; }
  constexpr bool is_character() const { return code != 0; }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// Scan codes of the keys without a character that the program uses.
namespace scan {
inline constexpr std::uint8_t kF1 = 59;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kCtrlPrtSc = 114;
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kCtrlPgUp = 132;
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kCtrl2 = 3;
}  // namespace scan

}  // namespace velotrak
