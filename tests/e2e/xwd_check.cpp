// Checks a screenshot (XWD, 24- or 32-bit ZPixmap) of the presentation's window:
//   xwd_check SHOT.xwd X Y WIDTH HEIGHT SCALE [RRGGBB...]
//   xwd_check SHOT.xwd X Y WIDTH HEIGHT black
// The region must show a 320x240 frame enlarged SCALE times by nearest
// neighbour: every SCALE x SCALE block one colour (1% of blocks may differ,
// for a present caught mid-copy), more than one colour in the picture, and
// each colour listed. With "black" the region must be all black (the bars
// beside a letterboxed frame).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace {

uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
  return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) |
         d[at + 3];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: xwd_check SHOT.xwd X Y WIDTH HEIGHT SCALE [RRGGBB...]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 100) {
    std::fprintf(stderr, "xwd_check: %s is not a screenshot\n", argv[1]);
    return 1;
  }
  const uint32_t headerSize = be32(d, 0), format = be32(d, 8), width = be32(d, 16),
                 height = be32(d, 20), byteOrder = be32(d, 28), bitsPerPixel = be32(d, 44),
                 bytesPerLine = be32(d, 48), colours = be32(d, 76);
  if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) {
    std::fprintf(stderr, "xwd_check: need a 24- or 32-bit ZPixmap, got format %u, %u bits\n",
                 format, bitsPerPixel);
    return 1;
  }
  const size_t pixelsAt = headerSize + colours * 12;
  if (d.size() < pixelsAt + size_t{bytesPerLine} * height) {
    std::fprintf(stderr, "xwd_check: truncated screenshot\n");
    return 1;
  }
  auto pixel = [&](uint32_t x, uint32_t y) {
    const size_t step = bitsPerPixel / 8;
    const size_t at = pixelsAt + size_t{y} * bytesPerLine + size_t{x} * step;
    // LSB first: B, G, R; MSB first: the word's low three bytes last.
    if (byteOrder == 0) return uint32_t{d[at]} | (uint32_t{d[at + 1]} << 8) | (uint32_t{d[at + 2]} << 16);
    const size_t low = at + step - 3;
    return (uint32_t{d[low]} << 16) | (uint32_t{d[low + 1]} << 8) | d[low + 2];
  };
  const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]), w = std::atoi(argv[4]),
            h = std::atoi(argv[5]), scale = std::atoi(argv[6]);
  if (std::strcmp(argv[6], "black") == 0) {
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || uint32_t(x0 + w) > width || uint32_t(y0 + h) > height) {
      std::fprintf(stderr, "xwd_check: region %dx%d+%d+%d outside %ux%u\n", w, h, x0, y0, width, height);
      return 1;
    }
    int lit = 0;
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) lit += pixel(x, y) != 0;
    }
    std::printf("xwd_check: %d of %d pixels not black\n", lit, w * h);
    return lit == 0 ? 0 : 1;
  }
  if (scale < 1 || x0 < 0 || y0 < 0 || uint32_t(x0 + w) > width || uint32_t(y0 + h) > height ||
      w != 320 * scale || h != 240 * scale) {
    std::fprintf(stderr, "xwd_check: region %dx%d+%d+%d is not a %dx frame inside %ux%u\n", w, h,
                 x0, y0, scale, width, height);
    return 1;
  }
  std::set<uint32_t> seen;
  int broken = 0;
  for (int by = 0; by < 240; ++by) {
    for (int bx = 0; bx < 320; ++bx) {
      const uint32_t first = pixel(x0 + bx * scale, y0 + by * scale);
      seen.insert(first);
      bool uniform = true;
      for (int k = 0; k < scale * scale; ++k) {
        uniform &= pixel(x0 + bx * scale + k % scale, y0 + by * scale + k / scale) == first;
      }
      broken += !uniform;
    }
  }
  std::printf("xwd_check: %zu colours, %d of 76800 blocks not uniform\n", seen.size(), broken);
  int missing = 0;
  for (int i = 7; i < argc; ++i) {
    const auto colour = static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 16));
    if (!seen.count(colour)) {
      std::printf("xwd_check: colour %06X not shown\n", colour);
      ++missing;
    }
  }
  return seen.size() > 1 && broken <= 768 && missing == 0 ? 0 : 1;
}
