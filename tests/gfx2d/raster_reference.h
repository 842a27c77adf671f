// Plain step-by-step forms of the two rasterisers, written the way the
// algorithms read: signed 32-bit 16.16 values throughout, every row or column
// of the primitive visited and every pixel clipped. The library works in
// 64-bit values and jumps over the steps outside the clip bounds; wherever no
// 32-bit value here wraps, both must give the same pixels.
#pragma once

#include <cstdint>

struct PlainTarget {
  uint32_t* pixels;
  int width;
  int height;
};

// Each returns false when one of its 32-bit values wrapped; the library
// keeps the exact value there instead, so the pixels are not comparable
// (and the plain form stops early).
bool plainFillTriangle(PlainTarget target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       int32_t x2, int32_t y2, uint32_t colour, uint32_t alpha);

bool plainDrawLineAA(PlainTarget target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     uint32_t colour, uint32_t alpha);
