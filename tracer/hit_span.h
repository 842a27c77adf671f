#pragma once

#include <cstdint>

class Shape;

// Stands for infinitely far ahead; -kSpanFar for infinitely far behind.
inline constexpr float kSpanFar = 1e9f;
// The one epsilon of the tracer: intersections, parallel and in-front tests.
inline constexpr float kHitEpsilon = 0.01f;
inline constexpr int kMaxSpanIntervals = 4;
// Every per-light cache holds this many lights (indices 0 to 15).
inline constexpr int kMaxLights = 16;

// A stretch of the ray inside a solid, each end labelled with the primitive
// whose surface is crossed there (not owned).
struct SpanInterval {
  float tIn;
  const Shape* inShape;
  float tOut;
  const Shape* outShape;
};

// The nearest surface along a ray; (kSpanFar, nullptr) when there is none.
struct SurfaceHit {
  float t;
  const Shape* shape;
};

// Up to four non-overlapping intervals in increasing ray order, a plain value.
struct HitSpan {
  SpanInterval intervals[kMaxSpanIntervals];
  int32_t count = 0;

  void clear() { count = 0; }
  // Intervals arrive in ray order, so when the span is full the one being
  // appended is the farthest: dropping it keeps the nearest four.
  void append(const SpanInterval& interval) {
    if (count < kMaxSpanIntervals) intervals[count++] = interval;
  }
  // Nearest interval end strictly beyond kHitEpsilon and strictly nearer
  // than kSpanFar; the first of equal candidates wins.
  SurfaceHit nearestHit() const {
    SurfaceHit best{kSpanFar, nullptr};
    for (int k = 0; k < count; ++k) {
      const SpanInterval& iv = intervals[k];
      if (iv.tIn > kHitEpsilon && iv.tIn < best.t) best = {iv.tIn, iv.inShape};
      if (iv.tOut > kHitEpsilon && iv.tOut < best.t) best = {iv.tOut, iv.outShape};
    }
    return best;
  }
};

// What nearestHit picks from the span of a convex solid crossed at t1 <= t2,
// whichever way it is turned (solidSpan): the first crossing strictly
// beyond kHitEpsilon and nearer than kSpanFar.
inline SurfaceHit nearestCrossing(float t1, float t2, const Shape* shape) {
  if (t1 > kHitEpsilon && t1 < kSpanFar) return {t1, shape};
  if (t2 > kHitEpsilon && t2 < kSpanFar) return {t2, shape};
  return {kSpanFar, nullptr};
}

// The ray's origin tells the shapes which cached terms they may use.
using RayKind = int32_t;
// The origin is the eye given to the last prepareFrame.
inline constexpr RayKind kEyeRay = 1;
// 0x80 + L: the origin is the position given to prepareLight for light L.
inline constexpr RayKind kLightRayFlag = 0x80;
// Any other value is a general ray computed from its origin; the tracer
// passes 2 and the recursion depths.
inline constexpr RayKind kGeneralRay = 2;

constexpr RayKind lightRayKind(int lightIndex) { return kLightRayFlag + lightIndex; }

// Light index of a light ray, or -1 for any other ray (including an index
// beyond the caches, which is then traced as a general ray).
constexpr int lightIndexOf(RayKind kind) {
  return kind >= kLightRayFlag && kind < kLightRayFlag + kMaxLights ? kind - kLightRayFlag : -1;
}

// Inline, as is nearestHit: every shape answers through one of them per ray,
// and inlined they write straight into the span the caller returns.

// The answer of a solid the ray misses: (far, far), or (-far, far) for an
// inside-out solid, which the ray never leaves.
inline HitSpan missSpan(const Shape* shape, bool inverted) {
  HitSpan span;
  span.append({inverted ? -kSpanFar : kSpanFar, shape, kSpanFar, shape});
  return span;
}

// A convex solid crossed from t1 to t2, or its complement (-far, t1) and
// (t2, far) when inverted. Both ends are labelled with the shape.
inline HitSpan solidSpan(float t1, float t2, const Shape* shape, bool inverted) {
  HitSpan span;
  if (inverted) {
    span.append({-kSpanFar, shape, t1, shape});
    span.append({t2, shape, kSpanFar, shape});
  } else {
    span.append({t1, shape, t2, shape});
  }
  return span;
}
