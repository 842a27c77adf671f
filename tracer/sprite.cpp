#include "tracer/sprite.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Weights of four pixels, those of the first two in the four 16-bit lanes of
// their pixel in lo, of the last two in hi.
struct LaneWeights {
  __m128i lo, hi;
};

LaneWeights laneWeights(const uint32_t (&w)[4]) {
  const __m128i words =
      _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)), _mm_setzero_si128());
  const __m128i pairs = _mm_unpacklo_epi16(words, words);
  return {_mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)};
}

// blendTexel of two pixels, a 16-bit lane per channel: (v·w) >> 16 is the
// high half of the product, and a channel's four terms add up to less than
// 255 (its weights sum to at most 0xfffe), so the lane holds the byte the
// scalar masks keep.
__m128i blendTwo(__m128i t00, __m128i t01, __m128i t10, __m128i a, __m128i notA, __m128i b,
                 __m128i notB) {
  return _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epu16(t00, notA), _mm_mulhi_epu16(t00, notB)),
                       _mm_add_epi16(_mm_mulhi_epu16(t01, a), _mm_mulhi_epu16(t10, b)));
}

// blendTexel of four pixels from their texels and horizontal weights, with
// the row's vertical weight b; the result in 0x00RRGGBB form (top byte left
// for the caller to clear).
__m128i blendFour(const uint32_t (&t00)[4], const uint32_t (&t01)[4], const uint32_t (&t10)[4],
                  const uint32_t (&a)[4], __m128i b, __m128i notB) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i s00 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t00));
  const __m128i s01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t01));
  const __m128i s10 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t10));
  const LaneWeights w = laneWeights(a);
  const __m128i full = _mm_set1_epi16(0x7fff);
  const __m128i lo =
      blendTwo(_mm_unpacklo_epi8(s00, zero), _mm_unpacklo_epi8(s01, zero),
               _mm_unpacklo_epi8(s10, zero), w.lo, _mm_sub_epi16(full, w.lo), b, notB);
  const __m128i hi =
      blendTwo(_mm_unpackhi_epi8(s00, zero), _mm_unpackhi_epi8(s01, zero),
               _mm_unpackhi_epi8(s10, zero), w.hi, _mm_sub_epi16(full, w.hi), b, notB);
  return _mm_packus_epi16(lo, hi);
}
#endif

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
    int64_t i = 0;
#if defined(__SSE2__)
    // Four pixels at a time: the texels and weights gathered as below, the
    // blend and the add in 16-bit lanes. Pixel i lies i steps of 16.16 from
    // the first, the same texel and fraction as stepping there one by one,
    // and the four pixels' positions do not wait for each other.
    const __m128i wb = _mm_set1_epi16(short(b));
    const __m128i notB = _mm_set1_epi16(short(0x7fff - b));
    const uint32_t startX = uint32_t(tx) & 255;
    uint64_t at = 0;
    for (; i + 4 <= w; i += 4) {
      uint32_t t00[4], t01[4], t10[4], a[4];
      for (int k = 0; k < 4; ++k) {
        const uint64_t pos = at + uint64_t(k) * step;
        const uint32_t x = (startX + uint32_t(pos >> 16)) & 255;
        t00[k] = line[x];
        t01[k] = line[(x + 1) & 255];
        t10[k] = lineBelow[x];
        a[k] = uint32_t(pos & 0xffff) >> 1;
      }
      at += 4 * uint64_t(step);
      auto* p = reinterpret_cast<__m128i*>(row + i);
      _mm_storeu_si128(p, colorAddSat4(_mm_loadu_si128(p), blendFour(t00, t01, t10, a, wb, notB)));
    }
    fx = uint32_t(at & 0xffff);
    srcX = (startX + uint32_t(at >> 16)) & 255;
#endif
    for (; i < w; ++i) {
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
