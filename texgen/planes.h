// The 256x256 planes the texture generator works on. Every operation treats
// a plane as a torus, so coordinates wrap modulo 256 and every texture tiles.
#pragma once

#include <array>
#include <cstdint>

constexpr int kPlaneSize = 256;
constexpr int kPlanePixels = kPlaneSize * kPlaneSize;

// Row-major, index = y * 256 + x.
using BytePlane = std::array<uint8_t, kPlanePixels>;
// Same order; bits 24..31 alpha, 16..23 red, 8..15 green, 0..7 blue.
using ColorPlane = std::array<uint32_t, kPlanePixels>;

// Index of (x, y) with both coordinates wrapped.
constexpr int planeIndex(int x, int y) { return ((y & 0xFF) << 8) | (x & 0xFF); }

// The four channels of one picture and the channels packed.
struct ChannelPlanes {
  BytePlane red;
  BytePlane green;
  BytePlane blue;
  BytePlane alpha;
  ColorPlane packedColor;

  // packedColor = red << 16 | green << 8 | blue (alpha is not packed).
  void pack();
  // red, green and blue from packedColor; alpha is left alone.
  void splitColor();
  // Every plane 0.
  void clear();
};
