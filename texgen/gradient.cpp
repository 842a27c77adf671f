/*
 * Maps a pattern value to a packed colour by scanning the keys in order for the pair around the
 * value's fraction and blending each channel on its own.
 */
#include "texgen/gradient.h"

#include <cmath>

namespace {

constexpr float kInv255 = 1.0f / 255.0f;

uint32_t keyColor(const GradientKey& k) {
  return uint32_t(k.alpha) << 24 | uint32_t(k.red) << 16 | uint32_t(k.green) << 8 | k.blue;
}

uint32_t mix(uint8_t upper, uint8_t lower, float t, float u) {
  return uint32_t(float(upper) * t + float(lower) * u) & 0xFF;
}

}  // namespace

uint32_t Gradient::lookup(float v) const {
  const int count = keyCount < kMaxGradientKeys ? keyCount : kMaxGradientKeys;
  if (count == 0) return 0;
  const float a = std::fabs(v);
  const float f = a - std::trunc(a);
  int j = 0;
  while (j < count && float(keys[j].position) * kInv255 < f) ++j;
  if (j == 0) return keyColor(keys[0]);
  if (j == count) return keyColor(keys[count - 1]);
  const GradientKey& k0 = keys[j - 1];
  const GradientKey& k1 = keys[j];
  const float p0 = float(k0.position) * kInv255;
  const float p1 = float(k1.position) * kInv255;
  // The scan stopped at the first key not below f, so p0 < f <= p1 and the divisor stays positive
  // even when keys share a position.
  const float t = (f - p0) / (p1 - p0);
  const float u = 1.0f - t;
  return mix(k1.alpha, k0.alpha, t, u) << 24 | mix(k1.red, k0.red, t, u) << 16 |
         mix(k1.green, k0.green, t, u) << 8 | mix(k1.blue, k0.blue, t, u);
}
