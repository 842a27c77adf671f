// The combine operations and the direction table of the directional blur.
#include <cmath>

#include "texgen/texture_ops.h"

namespace {

// n times d = fn(d, s) for every pixel; each pixel reads only its own
// values, so dest and source may be the same plane.
template <class Fn>
void repeatPerPixel(BytePlane& dest, const BytePlane& source, int n, Fn fn) {
  for (int i = 0; i < kPlanePixels; ++i) {
    int d = dest[i];
    for (int k = 0; k < n; ++k) d = fn(d, int(source[i]));
    dest[i] = uint8_t(d);
  }
}

int overlayPixel(int d, int s) {
  if (s >= 128) return d + (255 - d) * (s - 128) * 2 / 254;
  return (d * s) >> 7;
}

void addSaturated(uint8_t* to, const uint8_t* from, int count) {
  for (int i = 0; i < count; ++i) {
    const int v = to[i] + from[i];
    to[i] = uint8_t(v > 255 ? 255 : v);
  }
}

void stamp(BytePlane& dest, const BytePlane& source, uint8_t n, OpScratch& scratch) {
  // A plane stamped onto itself is read as it was before each repetition.
  const bool aliased = &source == &dest;
  const BytePlane* src = aliased ? &scratch.before : &source;
  seedRandom(*scratch.random, 0);
  for (int k = 0; k < n; ++k) {
    const int ox = nextRandom(*scratch.random) * 255 / 32767;
    const int oy = nextRandom(*scratch.random) * 255 / 32767;
    if (aliased) scratch.before = dest;
    // A shift is a bijection, so each pixel is updated once per repetition
    // and the in-place update reads the plane as it was before it. Each
    // source row lands in two runs: columns ox..255 and 0..ox-1.
    for (int y = 0; y < kPlaneSize; ++y) {
      const uint8_t* from = &(*src)[y << 8];
      uint8_t* to = &dest[((y + oy) & 0xFF) << 8];
      addSaturated(to + ox, from, kPlaneSize - ox);
      addSaturated(to, from + kPlaneSize - ox, ox);
    }
  }
}

DirectionTable buildDirectionTable() {
  DirectionTable t{};
  for (int d = 0; d < 255; ++d) {
    const double angle = float(d) * kAngleStep;
    t.x[d] = float(std::cos(angle));
    t.y[d] = float(std::sin(angle));
  }
  t.x[255] = 0.0f;
  t.y[255] = 0.0f;
  return t;
}

// Wraps a running coordinate once into 0..256.
inline float wrapOnce(float c) {
  if (c < 0.0f) return c + 256.0f;
  if (c >= 256.0f) return c - 256.0f;
  return c;
}

}  // namespace

const DirectionTable& directionTable() {
  static const DirectionTable table = buildDirectionTable();
  return table;
}

void applyCombineOp(uint8_t code, BytePlane& dest, const BytePlane& source, uint8_t param,
                    OpScratch& scratch) {
  switch (code) {
    case kAdd:
      repeatPerPixel(dest, source, param, [](int d, int s) { return d + s > 255 ? 255 : d + s; });
      break;
    case kSubtract:
      repeatPerPixel(dest, source, param, [](int d, int s) { return d - s < 0 ? 0 : d - s; });
      break;
    case kMultiply:
      repeatPerPixel(dest, source, param, [](int d, int s) { return (d * s) >> 8; });
      break;
    case kOverlay:
      repeatPerPixel(dest, source, param, overlayPixel);
      break;
    case kCopy:
      dest = source;
      break;
    case kStamp:
      stamp(dest, source, param, scratch);
      break;
    default:
      break;
  }
}

void directionalBlur(ColorPlane& dest, const BytePlane& directions, uint8_t samples,
                     OpScratch& scratch) {
  if (samples == 0) return;
  const DirectionTable& table = directionTable();
  ColorPlane& old = scratch.colors;
  old = dest;
  for (int y = 0; y < kPlaneSize; ++y) {
    for (int x = 0; x < kPlaneSize; ++x) {
      const int i = planeIndex(x, y);
      const float cx = table.x[directions[i]];
      const float cy = table.y[directions[i]];
      float px = float(x);
      float py = float(y);
      // Red and blue sum in one word: at most 255 * 255 each, so the blue
      // sum never reaches bit 16.
      uint32_t redBlue = 0, green = 0;
      for (int k = 0; k < samples; ++k) {
        px = wrapOnce(px);
        py = wrapOnce(py);
        // The mask keeps a coordinate that rounds up to 256.0 on the plane.
        const uint32_t c = old[planeIndex(int(px), int(py))];
        redBlue += c & 0xFF00FF;
        green += (c >> 8) & 0xFF;
        px += cx;
        py += cy;
      }
      const uint32_t red = redBlue >> 16, blue = redBlue & 0xFFFF;
      dest[i] = (red / samples) << 16 | (green / samples) << 8 | (blue / samples);
    }
  }
}
