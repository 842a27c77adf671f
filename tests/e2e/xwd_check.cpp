// Checks a screenshot (XWD, 24- or 32-bit ZPixmap) of the presentation:
//   xwd_check SHOT.xwd X Y WIDTH HEIGHT SCALE [RRGGBB...]
//   xwd_check SHOT.xwd X Y WIDTH HEIGHT black
//   xwd_check SHOT.xwd X Y WIDTH HEIGHT alone
//   xwd_check SHOT.xwd X Y WIDTH HEIGHT bars
//   xwd_check SHOT.xwd X Y WIDTH HEIGHT same FRAME.png [FROM_ROW]
// SCALE: the region shows a 320x240 frame enlarged SCALE times by nearest
// neighbour: every SCALE x SCALE block one colour (1% of blocks may differ,
// for a present caught mid-copy), more than one colour in the picture, and
// each colour listed.
// black: the region is all black (the bars beside a letterboxed frame).
// alone: everything on the screenshot outside the region is black.
// bars: the region shows the test pattern's colour bars scaled to its size
// by any factor: each frame pixel's centre has its bar's colour (or the
// sweeping band's), the region's first and last rows and its first column
// are lit, so the whole frame is there and nothing of it is cut off.
// same: the region (320x240 at scale 1) is the PNG frame, pixel for pixel,
// from row FROM_ROW on; the rows above it must differ (an overlay drawn
// there).
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

namespace {

uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
  return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) |
         d[at + 3];
}

struct Shot {
  uint32_t width = 0;
  uint32_t height = 0;
  std::function<uint32_t(uint32_t, uint32_t)> pixel;
};

struct Region {
  int x, y, w, h;
};

int blockCheck(const Shot& shot, Region r, int scale, int argc, char** argv) {
  if (scale < 1 || r.w != 320 * scale || r.h != 240 * scale) {
    std::fprintf(stderr, "xwd_check: region %dx%d+%d+%d is not a %dx frame\n", r.w, r.h, r.x, r.y,
                 scale);
    return 1;
  }
  std::set<uint32_t> seen;
  int broken = 0;
  for (int by = 0; by < 240; ++by) {
    for (int bx = 0; bx < 320; ++bx) {
      const uint32_t first = shot.pixel(r.x + bx * scale, r.y + by * scale);
      seen.insert(first);
      bool uniform = true;
      for (int k = 0; k < scale * scale; ++k) {
        uniform &= shot.pixel(r.x + bx * scale + k % scale, r.y + by * scale + k / scale) == first;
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

int blackCheck(const Shot& shot, Region r, bool inside) {
  int lit = 0;
  for (uint32_t y = 0; y < shot.height; ++y) {
    for (uint32_t x = 0; x < shot.width; ++x) {
      const bool in = int(x) >= r.x && int(x) < r.x + r.w && int(y) >= r.y && int(y) < r.y + r.h;
      if (in == inside) lit += shot.pixel(x, y) != 0;
    }
  }
  std::printf("xwd_check: %d pixels %s the region not black\n", lit, inside ? "in" : "outside");
  return lit == 0 ? 0 : 1;
}

// The test pattern: eight bars of 40 columns, the last black, the block
// column from 300 on, a band in one of two tints sweeping down.
int barsCheck(const Shot& shot, Region r) {
  static constexpr uint32_t kBars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                        0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
  auto centre = [&](int fx, int fy) {
    return shot.pixel(r.x + (2 * fx + 1) * r.w / 640, r.y + (2 * fy + 1) * r.h / 480);
  };
  int wrong = 0;
  int barRows[8] = {};
  for (int fy = 0; fy < 240; ++fy) {
    for (int fx = 0; fx < 300; ++fx) {
      const uint32_t p = centre(fx, fy);
      const int bar = fx / 40;
      barRows[bar] += p == kBars[bar];
      wrong += p != kBars[bar] && p != 0xFF8040 && p != 0x4080FF;
    }
  }
  // Bars 0 to 6 reach the region's edges: lit all along them.
  const int litEnd = r.x + 280 * r.w / 320;
  int dark = 0;
  for (int x = r.x; x < litEnd; ++x) {
    dark += shot.pixel(x, r.y) == 0;
    dark += shot.pixel(x, r.y + r.h - 1) == 0;
  }
  for (int y = r.y; y < r.y + r.h; ++y) dark += shot.pixel(r.x, y) == 0;
  std::printf("xwd_check: %d of 72000 frame pixels off their bar, %d edge pixels dark\n", wrong,
              dark);
  bool barsShown = true;
  for (int i = 0; i < 8; ++i) {
    const int columns = i < 7 ? 40 : 20;  // the block column takes half of the last
    if (barRows[i] < columns * 240 * 8 / 10) {
      std::printf("xwd_check: bar %d (%06X) not shown\n", i, kBars[i]);
      barsShown = false;
    }
  }
  return barsShown && wrong <= 720 && dark <= (litEnd - r.x + r.h) / 100 ? 0 : 1;
}

bool readPng(const char* path, std::vector<uint32_t>* pixels, uint32_t* w, uint32_t* h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_BGRA;
  pixels->resize(size_t{image.width} * image.height);
  *w = image.width;
  *h = image.height;
  const bool ok = png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr) != 0;
  for (uint32_t& p : *pixels) p &= 0x00FFFFFF;
  return ok;
}

int sameCheck(const Shot& shot, Region r, const char* png, int fromRow) {
  std::vector<uint32_t> frame;
  uint32_t fw = 0;
  uint32_t fh = 0;
  if (!readPng(png, &frame, &fw, &fh) || int(fw) != r.w || int(fh) != r.h) {
    std::fprintf(stderr, "xwd_check: %s is not a %dx%d PNG\n", png, r.w, r.h);
    return 1;
  }
  int above = 0;
  int below = 0;
  for (int y = 0; y < r.h; ++y) {
    for (int x = 0; x < r.w; ++x) {
      const bool differs = shot.pixel(r.x + x, r.y + y) != frame[size_t(y) * fw + x];
      (y < fromRow ? above : below) += differs;
    }
  }
  std::printf("xwd_check: %d pixels differ from %s above row %d, %d from it on\n", above, png,
              fromRow, below);
  return below == 0 && (fromRow == 0 || above > 0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: xwd_check SHOT.xwd X Y WIDTH HEIGHT SCALE|black|alone|bars|same ...\n");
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
  Shot shot;
  shot.width = width;
  shot.height = height;
  shot.pixel = [&](uint32_t x, uint32_t y) {
    const size_t step = bitsPerPixel / 8;
    const size_t at = pixelsAt + size_t{y} * bytesPerLine + size_t{x} * step;
    // LSB first: B, G, R; MSB first: the word's low three bytes last.
    if (byteOrder == 0) return uint32_t{d[at]} | (uint32_t{d[at + 1]} << 8) | (uint32_t{d[at + 2]} << 16);
    const size_t low = at + step - 3;
    return (uint32_t{d[low]} << 16) | (uint32_t{d[low + 1]} << 8) | d[low + 2];
  };
  const Region r{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
  if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || uint32_t(r.x + r.w) > width ||
      uint32_t(r.y + r.h) > height) {
    std::fprintf(stderr, "xwd_check: region %dx%d+%d+%d outside %ux%u\n", r.w, r.h, r.x, r.y,
                 width, height);
    return 1;
  }
  const char* mode = argv[6];
  if (std::strcmp(mode, "black") == 0) return blackCheck(shot, r, true);
  if (std::strcmp(mode, "alone") == 0) return blackCheck(shot, r, false);
  if (std::strcmp(mode, "bars") == 0) return barsCheck(shot, r);
  if (std::strcmp(mode, "same") == 0) {
    if (argc < 8) return 2;
    return sameCheck(shot, r, argv[7], argc > 8 ? std::atoi(argv[8]) : 0);
  }
  return blockCheck(shot, r, std::atoi(mode), argc, argv);
}
