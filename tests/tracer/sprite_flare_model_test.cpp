// Sprite and flare drawing against plain per-channel models of them. For
// sprites: size from life and scale, placement, clipping with its texel
// offsets, the 16.16 steps and the half-horizontal plus half-vertical
// blend; for flare elements: the place on the light-centre line, clipping
// and the unscaled copy; for both saturated addition. Random textures,
// canvases, sizes, scales and places.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tracer/lens_flare.h"
#include "tracer/sprite.h"

namespace {

struct Canvas {
  int width, height;
  std::vector<uint32_t> pixels;
};

// A canvas of random size and colours.
Canvas randomCanvas(std::mt19937& rng) {
  std::uniform_int_distribution<int> side(8, 90);
  Canvas canvas{side(rng), side(rng), {}};
  canvas.pixels.resize(size_t(canvas.width * canvas.height));
  for (uint32_t& p : canvas.pixels) p = rng() & 0xffffff;
  return canvas;
}

std::vector<uint32_t> randomTexture(std::mt19937& rng) {
  std::vector<uint32_t> texture(256 * 256);
  for (uint32_t& t : texture) t = rng() & 0xffffff;
  return texture;
}

// Draws like Sprite::draw; false when a texel outside the 256x256 texture
// would be read (which the model leaves undecided).
bool modelDraw(const std::vector<uint32_t>& texture, int regionW, int regionH, float life,
               float lifeSpan, int x, int y, float scale, Canvas& canvas) {
  float f = life / lifeSpan * scale;
  if (f < 0.05f) f = 0.05f;
  int w = int(float(regionW) * f), h = int(float(regionH) * f);
  if (w == 0 || h == 0) return true;
  int left = x - (w >> 1), top = y - (h >> 1);
  int tx = 128 - (regionW >> 1), ty = 128 - (regionH >> 1);
  if (left >= canvas.width || top >= canvas.height || left + w <= 0 || top + h <= 0) return true;
  if (top < 0) {
    ty = int(float(ty) - float(top) / f);
    h += top;
    top = 0;
  }
  if (top + h > canvas.height) h = canvas.height - top;
  if (left < 0) {
    tx = int(float(tx) - float(left) / f);
    w += left;
    left = 0;
  }
  if (left + w > canvas.width) w = canvas.width - left;
  const uint32_t sigma = uint32_t(65536.0f / f);
  uint32_t fy = 0;
  int row = ty;
  for (int j = 0; j < h; ++j) {
    uint32_t fx = 0;
    int col = tx;
    for (int i = 0; i < w; ++i) {
      if (col < 0 || row < 0 || col + 1 > 255 || row + 1 > 255) return false;
      const uint32_t t00 = texture[size_t(row * 256 + col)];
      const uint32_t t01 = texture[size_t(row * 256 + col + 1)];
      const uint32_t t10 = texture[size_t((row + 1) * 256 + col)];
      const uint32_t a = fx >> 1, b = fy >> 1;
      uint32_t& pixel = canvas.pixels[size_t((top + j) * canvas.width + left + i)];
      uint32_t sum = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        auto ch = [shift](uint32_t c) { return uint64_t((c >> shift) & 255); };
        const uint64_t v = ((ch(t00) * (0x7fff - a)) >> 16) + ((ch(t00) * (0x7fff - b)) >> 16) +
                           ((ch(t01) * a) >> 16) + ((ch(t10) * b) >> 16);
        sum |= uint32_t(std::min<uint64_t>(255, ch(pixel) + v)) << shift;
      }
      pixel = sum;
      fx += sigma;
      while (fx >= 65536) {
        ++col;
        fx -= 65536;
      }
    }
    fy += sigma;
    while (fy >= 65536) {
      ++row;
      fy -= 65536;
    }
  }
  return true;
}

TEST(SpriteModel, RandomDrawsMatchThePerChannelModel) {
  std::mt19937 rng(77);
  const std::vector<uint32_t> texture = randomTexture(rng);
  std::uniform_int_distribution<int> region(1, 255), place(-60, 150);
  std::uniform_real_distribution<float> scale(0.02f, 3.0f), lifeShare(-0.2f, 1.0f);
  int compared = 0, clipped = 0;
  for (int n = 0; n < 2000; ++n) {
    Canvas canvas = randomCanvas(rng);
    Canvas expected = canvas;
    Sprite s;
    s.lifeSpan = 2.0f;
    s.life = 2.0f * lifeShare(rng);
    s.texture = texture.data();
    s.setSize(region(rng), region(rng));
    s.canvas = canvas.pixels.data();
    s.canvasWidth = canvas.width;
    s.canvasHeight = canvas.height;
    const int x = place(rng), y = place(rng);
    const float sc = scale(rng);
    if (!modelDraw(texture, s.regionWidth, s.regionHeight, s.life, s.lifeSpan, x, y, sc,
                   expected)) {
      continue;
    }
    s.draw(x, y, sc);
    ASSERT_EQ(canvas.pixels, expected.pixels)
        << "draw " << n << ": region " << s.regionWidth << "x" << s.regionHeight << " at " << x
        << "," << y << " scale " << sc << " life " << s.life;
    ++compared;
    clipped += x < 0 || y < 0 || x >= canvas.width || y >= canvas.height;
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(clipped, 200);
}

// Adds element i of the flare like LensFlare::drawElement; false when a
// texel outside the texture would be read.
bool modelElement(const LensFlare& flare, int i, Canvas& canvas) {
  int w = flare.elementWidths[i], h = flare.elementHeights[i];
  const float k = flare.elementOffsets[i];
  const int cx = int(float((canvas.width >> 1) - flare.lightX) * k + float(flare.lightX));
  const int cy = int(float((canvas.height >> 1) - flare.lightY) * k + float(flare.lightY));
  int left = cx - (w >> 1), top = cy - (h >> 1), tx = 128 - (w >> 1), ty = 128 - (h >> 1);
  if (left >= canvas.width || top >= canvas.height || left + w <= 0 || top + h <= 0) return true;
  if (top < 0) ty -= top, h += top, top = 0;
  if (top + h > canvas.height) h = canvas.height - top;
  if (left < 0) tx -= left, w += left, left = 0;
  if (left + w > canvas.width) w = canvas.width - left;
  if (tx < 0 || ty < 0 || tx + w > 256 || ty + h > 256) return false;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t& pixel = canvas.pixels[size_t((top + y) * canvas.width + left + x)];
      const uint32_t texel = flare.elementTextures[i][size_t((ty + y) * 256 + tx + x)];
      uint32_t sum = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        sum |= std::min(255u, ((pixel >> shift) & 255) + ((texel >> shift) & 255)) << shift;
      }
      pixel = sum;
    }
  }
  return true;
}

TEST(FlareModel, RandomElementsMatchThePerChannelModel) {
  std::mt19937 rng(78);
  const std::vector<uint32_t> texture = randomTexture(rng);
  std::uniform_int_distribution<int> size(1, 256), place(-60, 150);
  std::uniform_real_distribution<float> offset(-0.5f, 2.5f);
  int compared = 0;
  for (int n = 0; n < 2000; ++n) {
    Canvas canvas = randomCanvas(rng);
    Canvas expected = canvas;
    LensFlare flare;
    flare.lightX = place(rng);
    flare.lightY = place(rng);
    flare.elementTextures[3] = texture.data();
    flare.elementOffsets[3] = offset(rng);
    flare.setElementSize(3, size(rng), size(rng));
    flare.canvas = canvas.pixels.data();
    flare.canvasWidth = canvas.width;
    flare.canvasHeight = canvas.height;
    if (!modelElement(flare, 3, expected)) continue;
    flare.drawElement(3);
    ASSERT_EQ(canvas.pixels, expected.pixels)
        << "element " << n << ": " << flare.elementWidths[3] << "x" << flare.elementHeights[3]
        << " light " << flare.lightX << "," << flare.lightY << " offset " << flare.elementOffsets[3];
    ++compared;
  }
  EXPECT_GT(compared, 1000);
}

}  // namespace
