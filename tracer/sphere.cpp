#include "tracer/sphere.h"

#include <cmath>

#include "tracer/spherical_map.h"
#include "tracer/sphere_terms.h"

namespace {
constexpr float kPi = 3.14159265358979f;
}

void Sphere::prepareFrame(Vec3 eye) {
  prepareEyeTerms(*this, eye, position, radius);
  orientation.setRotation(direction.x, direction.y, direction.z);
}

void Sphere::prepareLight(int lightIndex, Vec3 lightPosition) {
  prepareLightTerms(*this, lightIndex, lightPosition, position);
}

HitSpan Sphere::intersect(Vec3 origin, Vec3 dir, RayKind kind) const {
  const SphereTerms terms = sphereTerms(*this, origin, position, kind);
  const float b = dot(terms.offset, dir);
  if (sphereMissed(terms, b, radiusSq)) return missSpan(this, inverted);
  const float s = std::sqrt(b * b - terms.c);
  return solidSpan(-b - s, s - b, this, inverted);
}

Vec3 Sphere::normalAt(Vec3 p) const {
  const Vec3 d = inverted ? position - p : p - position;
  return d / length(d);
}

TextureCoords Sphere::mapTexture(Vec3 p) const {
  const Vec3 q = orientation.transformDirection(p.x - position.x, position.y - p.y, position.z - p.z);
  TextureCoords tc = sphericalMap(q, texScaleU, texScaleV, bumped, tangentU, tangentV);
  if (bumped) {
    tc.tangentU = orientation.transformDirection(tc.tangentU);
    tc.tangentV = orientation.transformDirection(tc.tangentV);
  }
  return tc;
}

TextureCoords sphericalMap(Vec3 q, float su, float sv, bool withTangents, Vec3 fallbackU,
                           Vec3 fallbackV) {
  const float a = std::atan2(q.x, q.z);
  const float e = std::atan2(std::sqrt(q.z * q.z + q.x * q.x), q.y);
  TextureCoords tc;
  tc.u = truncToInt((a / (2.0f * kPi) + kPi / 2.0f) * su * 65536.0f);
  tc.v = truncToInt(e * 65536.0f / kPi * sv);
  tc.tangentU = fallbackU;
  tc.tangentV = fallbackV;
  if (withTangents) {
    const float sa = std::sin(a);
    const float ca = std::cos(a);
    const float se = std::sin(e);
    const float ce = std::cos(e);
    tc.tangentU = {-sa * se, se * ca, 0.0f};
    tc.tangentV = {-ce * se * ca, -ce * sa * se, se * se};
  }
  return tc;
}
