#include "tracer/lens_flare.h"

#include <algorithm>

#include "tracer/pixel_color.h"
#include "tracer/shape.h"
#include "tracer/tracer.h"

void LensFlare::setElementSize(int i, int w, int h) {
  if (i < 0 || i >= kMaxFlareElements) return;
  elementWidths[i] = w;
  elementHeights[i] = h;
}

void LensFlare::draw() {
  const int n = elementCount < kMaxFlareElements ? elementCount : kMaxFlareElements;
  for (int i = 0; i < n; ++i) drawElement(i);
}

void LensFlare::drawElement(int i) { drawElementRows(i, lightX, lightY, 0, canvasHeight); }

void LensFlare::drawElementRows(int i, int x, int y, int rowBegin, int rowEnd) const {
  if (i < 0 || i >= kMaxFlareElements) return;
  const uint32_t* texture = elementTextures[i];
  if (!texture || !canvas || canvasWidth <= 0 || canvasHeight <= 0) return;
  const int64_t m = magnification < 1 ? 1 : magnification;
  int64_t w = elementWidths[i] * m;
  int64_t h = elementHeights[i] * m;
  if (w <= 0 || h <= 0) return;
  const float k = elementOffsets[i];
  const int64_t cx = truncToInt(float((canvasWidth >> 1) - x) * k + float(x));
  const int64_t cy = truncToInt(float((canvasHeight >> 1) - y) * k + float(y));

  int64_t left = cx - (w >> 1);
  int64_t top = cy - (h >> 1);
  // (tx, ty): the region's first texel, or at magnification m its first
  // canvas pixel in texels times m.
  int64_t tx = (128 - (elementWidths[i] >> 1)) * m;
  int64_t ty = (128 - (elementHeights[i] >> 1)) * m;
  if (left >= canvasWidth || top >= canvasHeight || left + w <= 0 || top + h <= 0) return;
  if (top < 0) {
    ty -= top;
    h += top;
    top = 0;
  }
  if (top + h > canvasHeight) h = canvasHeight - top;
  if (left < 0) {
    tx -= left;
    w += left;
    left = 0;
  }
  if (left + w > canvasWidth) w = canvasWidth - left;

  // An additive copy; texel addresses wrap inside the texture.
  const int64_t first = std::max<int64_t>(0, rowBegin - top);
  const int64_t end = std::min<int64_t>(h, rowEnd - top);
  if (first >= end) return;
  uint32_t* row = canvas + (top + first - canvasTop) * canvasWidth + left;
  if (m == 1) {
    for (int64_t j = first; j < end; ++j, row += canvasWidth) {
      const uint32_t* line = texture + ((ty + j) & 255) * 256;
      for (int64_t c = 0; c < w; ++c) row[c] = colorAddSat(row[c], line[(tx + c) & 255]);
    }
    return;
  }
  // Canvas pixel p samples the texture at (p + 1/2) / m texels, in 1/256
  // texel units.
  auto texelCoord = [m](int64_t p) { return int32_t(((2 * p + 1) * 128) / m); };
  for (int64_t j = first; j < end; ++j, row += canvasWidth) {
    const int32_t v = texelCoord(ty + j);
    for (int64_t c = 0; c < w; ++c) {
      row[c] = colorAddSat(row[c], bilinearTexel(texture, texelCoord(tx + c), v));
    }
  }
}
