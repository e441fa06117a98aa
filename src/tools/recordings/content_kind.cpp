/*
 * Tells a recording's format from its leading bytes, trying the binary signatures before looking
 * for text.
 */
#include "tools/recordings/content_kind.h"

namespace velotrak {

ContentKind detect_content(std::string_view head) {
  // Plain char may be signed, and 0x8B would then compare as a negative number.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
  if (head.size() >= 2 && byte(0) == 0x1F && byte(1) == 0x8B) return ContentKind::gzip;
  // A FIT header is 12 or 14 bytes, or larger, its extra bytes to be passed
  // over.
  if (head.size() >= 12 && (byte(0) == 12 || byte(0) >= 14) && head.substr(8, 4) == ".FIT") {
    return ContentKind::fit;
  }
  if (head.size() >= 2 &&
      ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    return ContentKind::xml;
  }
  std::string_view rest = head;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  const std::size_t first = rest.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    // An empty head, or a byte order mark with nothing after it, leaves no text to judge.
    return rest.empty() ? ContentKind::unknown : ContentKind::xml;
  }
  return rest[first] == '<' ? ContentKind::xml : ContentKind::unknown;
}

}  // namespace velotrak
