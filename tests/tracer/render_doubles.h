// Test doubles for the tracer: a wall with a scripted texture mapping and a
// shape with a fixed span that records how deep it was traced.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tracer/shape.h"

// The plane z = distance seen from the origin side: the solid lies at
// z >= distance, its normal is (0, 0, -1). Texture coordinates follow x and
// y (1 texel per unit) unless seamAtX is set, where u jumps from 255 texels
// (x < 0) to 0 (x >= 0).
class TestWall : public Shape {
 public:
  float distance = 10.0f;
  bool seamAtX = false;

  HitSpan intersect(Vec3 origin, Vec3 dir, RayKind) const override {
    HitSpan span;
    if (dir.z > 0.01f || dir.z < -0.01f) {
      float t = (distance - origin.z) / dir.z;
      span.append(dir.z > 0 ? SpanInterval{t, this, kSpanFar, this}
                            : SpanInterval{-kSpanFar, this, t, this});
    } else {
      span.append({kSpanFar, this, kSpanFar, this});
    }
    return span;
  }
  Vec3 normalAt(Vec3) const override { return {0.0f, 0.0f, -1.0f}; }
  TextureCoords mapTexture(Vec3 p) const override {
    int32_t u = seamAtX ? (p.x < 0.0f ? 255 * 256 : 0) : int32_t(p.x * 256.0f) & 0xffff;
    int32_t v = int32_t(p.y * 256.0f) & 0xffff;
    return {u, v, tangentU, tangentV};
  }
};

// Answers every ray with the same span and normal; records the deepest
// general ray kind it was asked about and how many light rays it saw.
class FixedSpanShape : public Shape {
 public:
  float tIn = 5.0f;
  float tOut = 6.0f;
  Vec3 normal{0.0f, 0.0f, -1.0f};
  mutable int deepestKind = 0;
  mutable int lightRays = 0;

  HitSpan intersect(Vec3, Vec3, RayKind kind) const override {
    if (kind >= kLightRayFlag) {
      ++lightRays;
    } else {
      deepestKind = std::max(deepestKind, int(kind));
    }
    HitSpan span;
    span.append({tIn, this, tOut, this});
    return span;
  }
  Vec3 normalAt(Vec3) const override { return normal; }
};

// A 256x256 texture of one colour, with one texel column of another.
inline std::vector<uint32_t> makeTexture(uint32_t fill, int markColumn = -1,
                                         uint32_t mark = 0) {
  std::vector<uint32_t> t(256 * 256, fill);
  if (markColumn >= 0) {
    for (int y = 0; y < 256; ++y) t[y * 256 + markColumn] = mark;
  }
  return t;
}
