/*
 * Builds the spans of a missed or crossed convex solid and picks a span's nearest end ahead of the
 * origin.
 */
#include "tracer/hit_span.h"

SurfaceHit HitSpan::nearestHit() const {
  SurfaceHit best{kSpanFar, nullptr};
  for (int k = 0; k < count; ++k) {
    const SpanInterval& iv = intervals[k];
    // Far markers cannot win: -kSpanFar fails the first test, kSpanFar the second.
    if (iv.tIn > kHitEpsilon && iv.tIn < best.t) best = {iv.tIn, iv.inShape};
    if (iv.tOut > kHitEpsilon && iv.tOut < best.t) best = {iv.tOut, iv.outShape};
  }
  return best;
}

HitSpan missSpan(const Shape* shape, bool inverted) {
  HitSpan span;
  span.append({inverted ? -kSpanFar : kSpanFar, shape, kSpanFar, shape});
  return span;
}

HitSpan solidSpan(float t1, float t2, const Shape* shape, bool inverted) {
  HitSpan span;
  if (inverted) {
    span.append({-kSpanFar, shape, t1, shape});
    span.append({t2, shape, kSpanFar, shape});
  } else {
    span.append({t1, shape, t2, shape});
  }
  return span;
}
