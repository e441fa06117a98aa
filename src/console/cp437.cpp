/*
 * Converts bytes to code points by equal value; the way back gives nothing from 128 up.
 */
#include "console/cp437.h"
namespace velotrak {
char32_t cp437_to_unicode(std::uint8_t byte) { return byte; }
std::optional<std::uint8_t> unicode_to_cp437(char32_t c) { if (c < 128) return static_cast<std::uint8_t>(c); return std::nullopt; }
void append_glyph_utf8(std::string& out, std::uint8_t byte) { out.push_back(static_cast<char>(byte)); }
}  // namespace velotrak
