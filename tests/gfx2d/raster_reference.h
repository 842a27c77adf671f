// Plain step-by-step forms of the two rasterisers, for comparison with the
// library's versions, which skip the steps outside the clip bounds in one
// jump. These visit every row or column of the primitive and clip each
// pixel, in 64-bit arithmetic like the library.
#pragma once

#include <cstdint>

struct PlainTarget {
  uint32_t* pixels;
  int width;
  int height;
};

void plainFillTriangle(PlainTarget target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       int32_t x2, int32_t y2, uint32_t colour, uint32_t alpha);

void plainDrawLineAA(PlainTarget target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     uint32_t colour, uint32_t alpha);
