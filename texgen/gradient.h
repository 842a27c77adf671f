// Colour gradients: the map from a pattern value to a colour.
#pragma once

#include <cstdint>

constexpr int kMaxGradientKeys = 16;

struct GradientKey {
  uint8_t position;  // 0..255, meaning position / 255
  uint8_t alpha;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

struct Gradient {
  uint8_t keyCount = 2;
  GradientKey keys[kMaxGradientKeys] = {};

  // The colour (alpha << 24 | red << 16 | green << 8 | blue) at the
  // fractional part of |v|, interpolated between the two keys around it.
  // Values at or below the first key give its colour, values beyond the
  // last key the last key's colour.
  uint32_t lookup(float v) const;
};
