// Pixel work on 32-bit 0x00RRGGBB words.
//
// The block routines take plain buffers and counts and do no clipping. The
// rasterisers take 16.16 coordinates, draw into gFrame through gRows and
// clip every pixel against gClipWidth and gClipHeight, so no coordinate a
// caller passes can make them write outside those rows.
#pragma once

#include <cstdint>

#include "gfx2d/fixed_point.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Weighted mix of pixel and colour, a in 0..256 (256 = colour). Red and blue
// are scaled together in one multiply, green in another, every term
// truncated. The top byte of the result is always 0.
constexpr uint32_t blendPixel(uint32_t pixel, uint32_t colour, uint32_t a) {
  const uint32_t keep = 256 - a;
  return ((pixel & 0xFF00FFu) * keep >> 8 & 0xFF00FFu) +
         ((pixel & 0x00FF00u) * keep >> 8 & 0x00FF00u) +
         ((colour & 0xFF00FFu) * a >> 8 & 0xFF00FFu) +
         ((colour & 0x00FF00u) * a >> 8 & 0x00FF00u);
}

// blendPixel on each of count consecutive pixels; inline, as the
// rasterisers call it for every row of a shape.
inline void blendPixels(uint32_t* dst, int64_t count, uint32_t colour, uint32_t a) {
  int64_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time, a 16-bit lane per byte: each product is at most
  // 255 * 256 and each sum of the two truncated parts at most 255, as in
  // blendPixel, whose top byte is cleared here too.
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(256 - a));
  const __m128i weight = _mm_set1_epi16(static_cast<int16_t>(a));
  const __m128i colours = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int32_t>(colour)), zero);
  const __m128i added = _mm_srli_epi16(_mm_mullo_epi16(colours, weight), 8);
  const __m128i low = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= count; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i lo = _mm_add_epi16(
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), keep), 8), added);
    const __m128i hi = _mm_add_epi16(
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), keep), 8), added);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_and_si128(_mm_packus_epi16(lo, hi), low));
  }
#endif
  for (; i < count; ++i) dst[i] = blendPixel(dst[i], colour, a);
}

// Writes value into width * height consecutive words.
void fillPixels(uint32_t* dst, uint32_t value, int32_t width, int32_t height);

// Copies count words.
void copyPixels(uint32_t* dst, const uint32_t* src, int32_t count);

// Every byte (all four) of count pixels becomes (byte * factorByte) >> 8.
void modulatePixels(uint32_t* dst, int32_t count, uint32_t factor);

// Reduces a picture of 2*width x 2*height pixels in source to width x
// height in target: each output byte is the truncated mean of a 2x2 block's
// bytes. target may be source (the reduction then fills its first
// width * height words).
void downsample2x2(const uint32_t* source, uint32_t* target, int32_t width, int32_t height);

// Fills a triangle with colour blended at (alpha & 0xFFFF) >> 8: the rows
// whose integer y lies in [top, bottom) and in each the columns from
// floor(left edge) to floor(right edge) - 1.
void fillTriangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  uint32_t colour, uint32_t alpha);
// The part of fillTriangle on rows rowBegin .. rowEnd - 1: those rows end
// exactly as fillTriangle leaves them, so a triangle may be drawn in pieces
// of rows side by side.
void fillTriangleRows(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      uint32_t colour, uint32_t alpha, int32_t rowBegin, int32_t rowEnd);

// Rows begin .. end - 1 of the clip bounds. Drawn on them, a line or text
// leaves those rows exactly as drawn whole and touches no other, so pieces
// of rows may be drawn side by side.
struct RowSpan {
  int32_t begin = 0;
  int32_t end = INT32_MAX;
};

// Antialiased translucent line (Wu's pairs across the minor axis, end pairs
// weighted by the end points' fractions too). alpha is 16 bits: 0 invisible,
// 0xFFFF nearly opaque. A stroke `width` pixels wide covers that many
// pixels across the minor axis instead of one, as a 1-pixel stroke would
// look when magnified width times.
void drawLineAA(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, uint32_t alpha,
                int32_t width = 1, RowSpan rows = {});
