#include "tracer/sprite.h"

#include <algorithm>

#include "tracer/pixel_color.h"
#include "tracer/shape.h"

namespace {

// A sprite this many times its region already covers any canvas; the cap
// keeps the size conversions inside the integer range.
constexpr float kMaxScale = 4096.0f;

// Red and blue of a colour in two 32-bit lanes (blue at bit 0, red at bit
// 32), so that one multiplication by a 15-bit weight serves both.
uint64_t spreadRedBlue(uint32_t c) { return (c & 0xff) | uint64_t(c & 0xff0000) << 16; }

// Each lane (v·w) >> 16.
uint64_t weighRedBlue(uint64_t rb, uint32_t w) { return (rb * w >> 16) & 0xff000000ffull; }

uint32_t weighGreen(uint32_t c, uint32_t w) { return ((c >> 8 & 0xff) * w) >> 16; }

// Per channel, about half the horizontal plus half the vertical blend, with
// 15-bit weights a (towards the right texel) and b (towards the one below).
uint32_t blendTexel(uint32_t t00, uint32_t t01, uint32_t t10, uint32_t a, uint32_t b) {
  const uint64_t s00 = spreadRedBlue(t00);
  const uint64_t rb = weighRedBlue(s00, 0x7fff - a) + weighRedBlue(s00, 0x7fff - b) +
                      weighRedBlue(spreadRedBlue(t01), a) + weighRedBlue(spreadRedBlue(t10), b);
  const uint32_t g = weighGreen(t00, 0x7fff - a) + weighGreen(t00, 0x7fff - b) +
                     weighGreen(t01, a) + weighGreen(t10, b);
  return uint32_t(rb & 0xff) | (uint32_t(rb >> 16) & 0xff0000) | g << 8;
}

}  // namespace

void Sprite::setSize(int w, int h) {
  regionWidth = w;
  regionHeight = h;
}

void Sprite::advance(float dt) {
  position += dt * velocity;
  velocity += dt * acceleration;
  life -= dt;
}

void Sprite::bounce(float dt, Vec3 normal, float tHit) {
  advance(tHit);
  velocity = (velocity - (2.0f * dot(velocity, normal)) * normal) * 0.5f;
  advance(dt - tHit);
}

void Sprite::draw(int x, int y, float scale, int32_t magnify) {
  drawRows(x, y, scale, 0, canvasHeight, magnify);
}

void Sprite::drawRows(int x, int y, float scale, int rowBegin, int rowEnd, int32_t magnify) const {
  drawRows(footprint(x, y, scale, magnify), rowBegin, rowEnd);
}

SpriteFootprint Sprite::footprint(int x, int y, float scale, int32_t magnify) const {
  if (!texture || !canvas || canvasWidth <= 0 || canvasHeight <= 0 || !(lifeSpan > 0.0f)) return {};
  float f = life / lifeSpan * scale;
  if (!(f >= 0.05f)) f = 0.05f;
  f *= float(magnify < 1 ? 1 : magnify);
  if (f > kMaxScale) f = kMaxScale;
  int64_t w = truncToInt(float(regionWidth) * f);
  int64_t h = truncToInt(float(regionHeight) * f);
  if (w <= 0 || h <= 0) return {};

  int64_t left = int64_t(x) - (w >> 1);
  int64_t top = int64_t(y) - (h >> 1);
  int64_t tx = 128 - (regionWidth >> 1);
  int64_t ty = 128 - (regionHeight >> 1);
  if (left >= canvasWidth || top >= canvasHeight || left + w <= 0 || top + h <= 0) return {};

  if (top < 0) {
    ty = truncToInt(float(ty) - float(top) / f);
    h += top;
    top = 0;
  }
  if (top + h > canvasHeight) h = canvasHeight - top;
  if (left < 0) {
    tx = truncToInt(float(tx) - float(left) / f);
    w += left;
    left = 0;
  }
  if (left + w > canvasWidth) w = canvasWidth - left;

  // Texture step per canvas pixel in 16.16; texel reads wrap inside the
  // 256x256 texture, including the right and lower neighbours at its edge.
  return {left, top, w, h, tx, ty, uint32_t(truncToInt(65536.0f / f))};
}

void Sprite::drawRows(const SpriteFootprint& at, int rowBegin, int rowEnd) const {
  const auto [left, top, w, h, tx, ty, step] = at;
  const int64_t first = std::max<int64_t>(0, rowBegin - top);
  const int64_t end = std::min<int64_t>(h, rowEnd - top);
  if (first >= end) return;
  // The source row and fraction after first steps of 16.16 stepping.
  const uint64_t skipped = uint64_t(first) * step;
  uint32_t fy = uint32_t(skipped & 0xffff);
  uint32_t srcY = uint32_t(uint64_t(ty) + (skipped >> 16)) & 255;
  uint32_t* row = canvas + (top + first - canvasTop) * canvasWidth + left;
  for (int64_t j = first; j < end; ++j, row += canvasWidth) {
    const uint32_t* line = texture + srcY * 256;
    const uint32_t* lineBelow = texture + ((srcY + 1) & 255) * 256;
    const uint32_t b = fy >> 1;
    uint32_t fx = 0;
    uint32_t srcX = uint32_t(tx) & 255;
    for (int64_t i = 0; i < w; ++i) {
      const uint32_t next = (srcX + 1) & 255;
      row[i] = colorAddSat(row[i], blendTexel(line[srcX], line[next], lineBelow[srcX], fx >> 1, b));
      fx += step;
      srcX = (srcX + (fx >> 16)) & 255;
      fx &= 0xffff;
    }
    fy += step;
    srcY = (srcY + (fy >> 16)) & 255;
    fy &= 0xffff;
  }
}
