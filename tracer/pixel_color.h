#pragma once

#include <cstdint>

// Per-channel arithmetic on 0x00RRGGBB colours. The red/blue pair and the
// green channel are each computed in one integer operation; no channel
// carries into its neighbour.

// Each channel (a·b) >> 8.
inline uint32_t colorMul(uint32_t a, uint32_t b) {
  uint32_t r = ((a >> 16) & 0xff) * ((b >> 16) & 0xff) >> 8;
  uint32_t g = ((a >> 8) & 0xff) * ((b >> 8) & 0xff) >> 8;
  uint32_t bl = (a & 0xff) * (b & 0xff) >> 8;
  return (r << 16) | (g << 8) | bl;
}

// Each channel a + b, saturated at 255.
inline uint32_t colorAddSat(uint32_t a, uint32_t b) {
  uint32_t rb = (a & 0xff00ff) + (b & 0xff00ff);  // 9-bit sums, no carry between
  uint32_t g = (a & 0xff00) + (b & 0xff00);
  uint32_t rbOver = rb & 0x1000100;
  uint32_t gOver = g & 0x10000;
  rb = (rb | (rbOver - (rbOver >> 8))) & 0xff00ff;
  g = (g | (gOver - (gOver >> 8))) & 0xff00;
  return rb | g;
}

// Per-channel mean of two colours, truncated.
inline uint32_t colorMean2(uint32_t p, uint32_t q) {
  uint32_t rb = ((p & 0xff00ff) + (q & 0xff00ff)) >> 1 & 0xff00ff;
  uint32_t g = ((p & 0xff00) + (q & 0xff00)) >> 1 & 0xff00;
  return rb | g;
}

// Per-channel mean of four colours, truncated.
inline uint32_t colorMean4(uint32_t p, uint32_t q, uint32_t r, uint32_t t) {
  uint32_t rb = (p & 0xff00ff) + (q & 0xff00ff) + (r & 0xff00ff) + (t & 0xff00ff);
  uint32_t g = (p & 0xff00) + (q & 0xff00) + (r & 0xff00) + (t & 0xff00);
  return (rb >> 2 & 0xff00ff) | (g >> 2 & 0xff00);
}

// The fog colour weighted by fog (a grey weight per channel) over c weighted
// by its complement.
inline uint32_t applyFog(uint32_t fogColor, uint32_t c, uint32_t fog) {
  return colorAddSat(colorMul(fogColor, fog), colorMul(c, 0xffffffu - fog));
}
