// Planes and scratch space for the texture generator's tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "texgen/texture_ops.h"

// A plane whose values tell positions apart (no two neighbours equal).
inline BytePlane rampPlane() {
  BytePlane p;
  for (int y = 0; y < kPlaneSize; ++y) {
    for (int x = 0; x < kPlaneSize; ++x) p[planeIndex(x, y)] = uint8_t(x * 7 + y * 31 + (x * y >> 5));
  }
  return p;
}

inline BytePlane filledPlane(uint8_t value) {
  BytePlane p;
  p.fill(value);
  return p;
}

inline BytePlane spotPlane(int x, int y, uint8_t value, uint8_t background = 0) {
  BytePlane p = filledPlane(background);
  p[planeIndex(x, y)] = value;
  return p;
}

// A plane 0 left of column 128 and `value` from it on.
inline BytePlane stepPlane(uint8_t value) {
  BytePlane p;
  for (int i = 0; i < kPlanePixels; ++i) p[i] = (i & 0xFF) >= 128 ? value : 0;
  return p;
}

class TexgenTest : public ::testing::Test {
 protected:
  RandomState random;
  std::unique_ptr<OpScratch> scratch = std::make_unique<OpScratch>(random);

  BytePlane apply(uint8_t code, BytePlane plane, uint8_t param) {
    applyPlaneOp(code, plane, param, *scratch);
    return plane;
  }
};

// Counts pixels where result(x, y) != old(map(x, y)).
inline int mismatches(const BytePlane& result, const BytePlane& old,
                      const std::function<int(int, int)>& sourceIndex) {
  int bad = 0;
  for (int y = 0; y < kPlaneSize; ++y) {
    for (int x = 0; x < kPlaneSize; ++x) bad += result[planeIndex(x, y)] != old[sourceIndex(x, y)];
  }
  return bad;
}
