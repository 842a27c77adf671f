// Checks of whole frames shared by the scene tests.
#pragma once

#include <cstdint>

#include "scenes/scene_kit.h"
#include "shell/frame_buffers.h"

// Neither black nor one colour over the picture rows left of the strip.
inline bool showsAPicture(const uint32_t* f) {
  const uint32_t first = f[kPictureTopRow * kBaseFrameWidth];
  bool varied = false;
  bool lit = false;
  for (int y = kPictureTopRow; y < kLetterboxBottomRow; ++y) {
    for (int x = 0; x < 312; ++x) {
      const uint32_t v = f[y * kBaseFrameWidth + x];
      varied |= v != first;
      lit |= v != 0;
    }
  }
  return varied && lit;
}

// Every pixel of gFrame in rows firstRow..endRow-1 and columns
// firstColumn..endColumn-1 is black.
inline bool allBlack(int firstRow, int endRow, int firstColumn, int endColumn) {
  for (int y = firstRow; y < endRow; ++y) {
    for (int x = firstColumn; x < endColumn; ++x) {
      if (gFrame[y * kBaseFrameWidth + x] != 0) return false;
    }
  }
  return true;
}

// The letterbox rows (the lower bar up to bottomColumns) and the edge
// strip of f are black; with barRows false only the strip is checked.
inline bool blackBars(const uint32_t* f, int bottomColumns, bool barRows = true) {
  for (int y = 0; y < kBaseFrameHeight; ++y) {
    const bool top = barRows && y < kLetterboxTopRows;
    const bool bottom = barRows && y >= kLetterboxBottomRow;
    for (int x = 0; x < kBaseFrameWidth; ++x) {
      const bool mustBeBlack = x >= 312 || top || (bottom && x < bottomColumns);
      if (mustBeBlack && f[y * kBaseFrameWidth + x] != 0) return false;
    }
  }
  return true;
}
