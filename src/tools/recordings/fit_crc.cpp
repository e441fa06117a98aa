#include "tools/recordings/fit_crc.h"

#include <array>
#include <cstddef>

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
// down: tables[0][(crc ^ byte) & 0xFF] ^ (crc >> 8). tables[k] is a byte
// followed by k zero bytes, so that eight bytes are taken in one step
// whose lookups do not wait on each other.
constexpr std::array<std::array<std::uint16_t, 256>, 8> tables = [] {
  std::array<std::array<std::uint16_t, 256>, 8> t{};
  for (unsigned i = 0; i < 256; ++i) t[0][i] = byte_step_by_nibbles(0, i);
  for (std::size_t k = 1; k < 8; ++k) {
    for (unsigned i = 0; i < 256; ++i) {
      t[k][i] = static_cast<std::uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    }
  }
  return t;
}();

}  // namespace

std::uint16_t fit_crc(std::uint16_t crc, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    const unsigned c = crc ^ (unsigned{p[0]} | unsigned{p[1]} << 8);
    crc = static_cast<std::uint16_t>(tables[7][c & 0xFF] ^ tables[6][c >> 8] ^ tables[5][p[2]] ^
                                     tables[4][p[3]] ^ tables[3][p[4]] ^ tables[2][p[5]] ^
                                     tables[1][p[6]] ^ tables[0][p[7]]);
  }
  for (; n > 0; --n, ++p) {
    crc = static_cast<std::uint16_t>(tables[0][(crc ^ *p) & 0xFF] ^ (crc >> 8));
  }
  return crc;
}

std::uint16_t fit_crc_nibbles(std::uint16_t crc, std::string_view bytes) {
  for (const char c : bytes) crc = byte_step_by_nibbles(crc, static_cast<unsigned char>(c));
  return crc;
}

}  // namespace velotrak
