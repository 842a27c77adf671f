#include "gfx2d/pixel_ops.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kEvenBytes = 0x00FF00FFu;

// Sum of the matching bytes of four pixels divided by 4, all four bytes.
// Bytes 0 and 2 (and 1 and 3) are summed as 16-bit lanes, which hold up to
// 4 * 255 without carrying into each other.
inline uint32_t mean4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  const uint32_t even = (a & kEvenBytes) + (b & kEvenBytes) + (c & kEvenBytes) + (d & kEvenBytes);
  const uint32_t odd = (a >> 8 & kEvenBytes) + (b >> 8 & kEvenBytes) + (c >> 8 & kEvenBytes) +
                       (d >> 8 & kEvenBytes);
  return (even >> 2 & kEvenBytes) | (odd >> 2 & kEvenBytes) << 8;
}

}  // namespace

void fillPixels(uint32_t* dst, uint32_t value, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  const int64_t count = static_cast<int64_t>(width) * height;
  for (int64_t i = 0; i < count; ++i) dst[i] = value;
}

void copyPixels(uint32_t* dst, const uint32_t* src, int32_t count) {
  if (count <= 0) return;
  std::memmove(dst, src, static_cast<size_t>(count) * sizeof(uint32_t));
}

void modulatePixels(uint32_t* dst, int32_t count, uint32_t factor) {
  int32_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time: bytes widened to 16-bit lanes, multiplied,
  // shifted and packed back; the products never exceed 255 * 255.
  const __m128i zero = _mm_setzero_si128();
  const __m128i f = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int32_t>(factor)), zero);
  for (; i + 4 <= count; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), f), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), f), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
#endif
  const uint32_t f0 = factor & 0xFF;
  const uint32_t f1 = factor >> 8 & 0xFF;
  const uint32_t f2 = factor >> 16 & 0xFF;
  const uint32_t f3 = factor >> 24;
  for (; i < count; ++i) {
    const uint32_t p = dst[i];
    dst[i] = ((p & 0xFF) * f0 >> 8) | ((p >> 8 & 0xFF) * f1 >> 8) << 8 |
             ((p >> 16 & 0xFF) * f2 >> 8) << 16 | ((p >> 24) * f3 >> 8) << 24;
  }
}

void downsample2x2(const uint32_t* source, uint32_t* target, int32_t width, int32_t height) {
  const int64_t sourceWidth = 2 * int64_t{width};
  // In place, output index r * width + c never passes a source pixel still
  // to be read.
  for (int64_t r = 0; r < height; ++r) {
    const uint32_t* top = source + 2 * r * sourceWidth;
    const uint32_t* bottom = top + sourceWidth;
    uint32_t* out = target + r * width;
    for (int64_t c = 0; c < width; ++c) {
      out[c] = mean4(top[2 * c], top[2 * c + 1], bottom[2 * c], bottom[2 * c + 1]);
    }
  }
}
