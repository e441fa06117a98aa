#pragma once

#include <cstdint>
#include <string_view>

namespace velotrak {

// The 16-bit check of FIT files: `crc` carried on over `bytes` (start a
// file from 0). It takes eight bytes per step through tables built from
// the format's own nibble table.
std::uint16_t fit_crc(std::uint16_t crc, std::string_view bytes);

// The same check as the format states it, a nibble at a time: the plain
// reference that fit_crc is compared against.
std::uint16_t fit_crc_nibbles(std::uint16_t crc, std::string_view bytes);

}  // namespace velotrak
