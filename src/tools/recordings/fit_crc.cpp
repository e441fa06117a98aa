#include "tools/recordings/fit_crc.h"

#include <array>

namespace velotrak {
namespace {

constexpr std::array<std::uint16_t, 16> nibble_table = {
    0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
    0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};

constexpr std::uint16_t nibble_step(std::uint16_t crc, unsigned nibble) {
  const std::uint16_t tmp = nibble_table[crc & 0xF];
  crc = static_cast<std::uint16_t>((crc >> 4) & 0x0FFF);
  return static_cast<std::uint16_t>(crc ^ tmp ^ nibble_table[nibble & 0xF]);
}

constexpr std::uint16_t byte_step_by_nibbles(std::uint16_t crc, unsigned byte) {
  return nibble_step(nibble_step(crc, byte & 0xF), byte >> 4);
}

// The check is linear, so one byte from any crc is the byte's own step
// from 0 on the low eight bits mixed in, and the high eight bits shifted
// down: table[(crc ^ byte) & 0xFF] ^ (crc >> 8).
constexpr std::array<std::uint16_t, 256> byte_table = [] {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) table[i] = byte_step_by_nibbles(0, i);
  return table;
}();

}  // namespace

std::uint16_t fit_crc(std::uint16_t crc, std::string_view bytes) {
  for (const char c : bytes) {
    const unsigned byte = static_cast<unsigned char>(c);
    crc = static_cast<std::uint16_t>(byte_table[(crc ^ byte) & 0xFF] ^ (crc >> 8));
  }
  return crc;
}

std::uint16_t fit_crc_nibbles(std::uint16_t crc, std::string_view bytes) {
  for (const char c : bytes) crc = byte_step_by_nibbles(crc, static_cast<unsigned char>(c));
  return crc;
}

}  // namespace velotrak
