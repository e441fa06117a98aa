/*
 * Decodes a PNG held in memory to plain RGB, so that a test can look at single pixels. read_png
 * checks the header, joins the IDAT chunks, inflates them with zlib in one call and has unfilter
 * turn the filtered rows back into samples, before it copies out the colour and drops an alpha
 * channel. Chunk checksums are not compared: damage shows as a failed inflate, a wrong size or an
 * unknown filter.
 */
#include "harness/png_image.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace velotrak::e2e {

namespace {

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b: for 10, 20 and 15, p is 15,
// the distances are 5, 5 and 0, and c is taken.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the filter of each row in place; false on an unknown filter.
bool unfilter(std::vector<std::uint8_t>& data, std::size_t stride, int height, std::size_t bpp) {
  // The row above the first one counts as zeros, so no filter needs a special case there.
  std::vector<std::uint8_t> previous(stride, 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = data.data() + static_cast<std::size_t>(y) * (stride + 1);
    const int filter = row[0];
    std::uint8_t* line = row + 1;
    for (std::size_t i = 0; i < stride; ++i) {
      // a is the same channel one pixel to the left, b the byte above, c the one above left. All
      // three are already unfiltered, because rows are undone from the top and each row from the
      // left.
      const int a = i >= bpp ? line[i - bpp] : 0;
      const int b = previous[i];
      const int c = i >= bpp ? previous[i - bpp] : 0;
      int add = 0;
      switch (filter) {
        case 0:
          break;
        case 1:
          add = a;
          break;
        case 2:
          add = b;
          break;
        case 3:
          add = (a + b) / 2;
          break;
        case 4:
          add = paeth(a, b, c);
          break;
        default:
          return false;
      }
      // The sum wraps at 256, as the format wants: 250 with 10 added gives 4.
      line[i] = static_cast<std::uint8_t>(line[i] + add);
    }
    std::memcpy(previous.data(), line, stride);
  }
  return true;
}

}  // namespace

std::optional<PngImage> read_png(const std::string& bytes, std::string& why) {
  // 33 bytes are the signature (8) and the whole IHDR chunk (4 length, 4 type, 13 data, 4
  // checksum), so the fixed offsets up to 28 exist below.
  if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    why = "not a PNG file";
    return std::nullopt;
  }
  PngImage image;
  image.width = static_cast<int>(big_endian(bytes, 16));
  image.height = static_cast<int>(big_endian(bytes, 20));
  const int depth = static_cast<std::uint8_t>(bytes[24]);
  const int colour = static_cast<std::uint8_t>(bytes[25]);
  if (depth != 8 || (colour != 2 && colour != 6) || bytes[28] != 0) {
    why = "a PNG of another kind (depth " + std::to_string(depth) + ", colour type " +
          std::to_string(colour) + ", or interlaced)";
    return std::nullopt;
  }
  std::string compressed;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = big_endian(bytes, at);
    // A chunk that claims more than is left ends the walk; what was gathered must then still
    // inflate to the full size.
    if (at + 12 + length > bytes.size()) break;
    if (bytes.compare(at + 4, 4, "IDAT") == 0) compressed.append(bytes, at + 8, length);
    at += 12 + length;
  }
  const std::size_t bpp = colour == 6 ? 4 : 3;
  const std::size_t stride = static_cast<std::size_t>(image.width) * bpp;
  // One filter byte stands before each row: an RGB image 2 pixels wide has rows of 7 bytes.
  std::vector<std::uint8_t> data((stride + 1) * static_cast<std::size_t>(image.height));
  uLongf size = static_cast<uLongf>(data.size());
  if (uncompress(data.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      size != data.size() || !unfilter(data, stride, image.height, bpp)) {
    why = "damaged image data";
    return std::nullopt;
  }
  image.rgb.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                    3);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* line = data.data() + static_cast<std::size_t>(y) * (stride + 1) + 1;
    for (int x = 0; x < image.width; ++x) {
      image.rgb.insert(image.rgb.end(), line + static_cast<std::size_t>(x) * bpp,
                       line + static_cast<std::size_t>(x) * bpp + 3);
    }
  }
  return image;
}

}  // namespace velotrak::e2e
