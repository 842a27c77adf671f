#include "tracer/blob.h"

#include <cmath>

#include "tracer/spherical_map.h"
#include "tracer/sphere_terms.h"

Blob::Blob(int n) : count(n > 0 ? n : 0) {
  centres = std::make_unique<Vec3[]>(count);
  weights = std::make_unique<float[]>(count);
}

float Blob::fieldValue(Vec3 p) const {
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += weights[i] / length(p - centres[i]);
  return sum;
}

bool Blob::isInside(Vec3 p) const { return fieldValue(p) > threshold; }

void Blob::prepareFrame(Vec3 eye) {
  // From inside the surface the previous frame's bounds are kept; the eye
  // terms still follow the eye, since eye rays start there.
  eyeInside = isInside(eye);
  if (eyeInside) {
    prepareEyeTerms(*this, eye, boundsCentre, boundsRadius);
    return;
  }
  boundsMin = {kSpanFar, kSpanFar, kSpanFar};
  boundsMax = {-kSpanFar, -kSpanFar, -kSpanFar};
  for (int i = 0; i < count; ++i) {
    const float reach = static_cast<float>(count) * weights[i] / threshold;
    const Vec3 lo = centres[i] - Vec3{reach, reach, reach};
    const Vec3 hi = centres[i] + Vec3{reach, reach, reach};
    boundsMin = {std::fmin(boundsMin.x, lo.x), std::fmin(boundsMin.y, lo.y), std::fmin(boundsMin.z, lo.z)};
    boundsMax = {std::fmax(boundsMax.x, hi.x), std::fmax(boundsMax.y, hi.y), std::fmax(boundsMax.z, hi.z)};
  }
  boundsCentre = (boundsMin + boundsMax) / 2.0f;
  // The sphere is inscribed in the box by its largest half extent.
  const Vec3 half = (boundsMax - boundsMin) / 2.0f;
  boundsRadius = half.x;
  if (half.y > boundsRadius) boundsRadius = half.y;
  if (half.z > boundsRadius) boundsRadius = half.z;
  prepareEyeTerms(*this, eye, boundsCentre, boundsRadius);
}

void Blob::prepareLight(int lightIndex, Vec3 lightPosition) {
  prepareLightTerms(*this, lightIndex, lightPosition, boundsCentre);
}

namespace {

// Ray parameter of point q on the ray: from the x components as long as the
// ray has a usable x direction, else from its dominant component.
float rayParameter(Vec3 q, Vec3 origin, Vec3 dir) {
  if (std::fabs(dir.x) > kHitEpsilon) return (q.x - origin.x) / dir.x;
  if (std::fabs(dir.y) >= std::fabs(dir.z)) return (q.y - origin.y) / dir.y;
  return (q.z - origin.z) / dir.z;
}

}  // namespace

HitSpan Blob::intersect(Vec3 origin, Vec3 dir, RayKind kind) const {
  const SphereTerms terms = sphereTerms(*this, origin, boundsCentre, kind);
  const float b = dot(terms.offset, dir);
  const float disc = b * b - terms.c;
  if (disc <= kHitEpsilon) return missSpan(this, inverted);

  const float s = std::sqrt(disc);
  const float tNear = -b - s;
  const float step = 2.0f * s / static_cast<float>(marchSteps);
  if (dot(boundsCentre - origin, dir) > kHitEpsilon) {
    Vec3 p = origin + dir * tNear;
    Vec3 q = p;
    for (int i = 0; !isInside(p) && i < marchSteps; ++i) {
      q = p;
      p = p + dir * step;
    }
    if (isInside(p)) {
      // Bisection between the last outside point q and the inside point p.
      for (int k = 0; k < refineSteps; ++k) {
        const Vec3 mid = (p + q) / 2.0f;
        if (isInside(mid)) {
          p = mid;
        } else {
          q = mid;
        }
      }
      // The exit is nominal: one unit beyond the entry.
      const float t = rayParameter(q, origin, dir);
      return solidSpan(t, t + 1.0f, this, inverted);
    }
  }
  // No surface found.
  HitSpan span = missSpan(this, inverted);
  if (inverted) span.append({kSpanFar, this, kSpanFar, this});
  return span;
}

Vec3 Blob::normalAt(Vec3 p) const {
  Vec3 g{0.0f, 0.0f, 0.0f};
  for (int i = 0; i < count; ++i) {
    const Vec3 d = p - centres[i];
    g += weights[i] * d / lengthSquared(d);
  }
  return g / length(g);
}

TextureCoords Blob::mapTexture(Vec3 p) const {
  const Vec3 c = boundsCentre;
  return sphericalMap({p.x - c.x, c.y - p.y, c.z - p.z}, texScaleU, texScaleV, bumped, tangentU, tangentV);
}
