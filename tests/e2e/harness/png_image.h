#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velotrak::e2e {

// The pixels of a PNG file, for tests that look at a screenshot: 8 bits a
// channel, RGB or RGBA, not interlaced (what Chromium writes).
struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row after row

  struct Pixel {
    int r = 0, g = 0, b = 0;
  };
  Pixel at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// The image, or nothing with `why` set when the bytes are no PNG that this
// reads.
std::optional<PngImage> read_png(const std::string& bytes, std::string& why);

}  // namespace velotrak::e2e
