#pragma once

// Private to the tracer's shapes: the origin-relative terms of a sphere test,
// cached per frame for the eye and per light. Every class using them has the
// fields eyeOffset, eyeC, eyeDistSq, radiusSq and the arrays lightOffset,
// lightC and lightDistSq.

#include "tracer/hit_span.h"
#include "tracer/vec3.h"

struct SphereTerms {
  Vec3 offset;   // origin - centre
  float c;       // |offset|^2 - radius^2
  float distSq;  // |offset|^2
};

template <class S>
void prepareEyeTerms(S& s, Vec3 eye, Vec3 centre, float radius) {
  s.eyeOffset = eye - centre;
  s.radiusSq = radius * radius;
  s.eyeDistSq = lengthSquared(s.eyeOffset);
  s.eyeC = s.eyeDistSq - s.radiusSq;
}

// Uses radiusSq of the same frame's prepareFrame.
template <class S>
void prepareLightTerms(S& s, int lightIndex, Vec3 lightPosition, Vec3 centre) {
  if (lightIndex < 0 || lightIndex >= kMaxLights) return;
  s.lightOffset[lightIndex] = lightPosition - centre;
  s.lightDistSq[lightIndex] = lengthSquared(s.lightOffset[lightIndex]);
  s.lightC[lightIndex] = s.lightDistSq[lightIndex] - s.radiusSq;
}

// The cached terms for eye and light rays, computed ones for any other ray.
template <class S>
SphereTerms sphereTerms(const S& s, Vec3 origin, Vec3 centre, RayKind kind) {
  const int light = lightIndexOf(kind);
  if (light >= 0) return {s.lightOffset[light], s.lightC[light], s.lightDistSq[light]};
  if (kind == kEyeRay) return {s.eyeOffset, s.eyeC, s.eyeDistSq};
  const Vec3 offset = origin - centre;
  const float distSq = lengthSquared(offset);
  return {offset, distSq - s.radiusSq, distSq};
}

// A ray with b = offset·dir misses the sphere when its origin is outside and
// moving away, or when it passes no deeper than the epsilon.
inline bool sphereMissed(const SphereTerms& terms, float b, float radiusSq) {
  return (terms.distSq > radiusSq && b > 0.0f) || b * b - terms.c <= kHitEpsilon;
}
