#include "tracer/cylinder.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// The two cross-axis coordinates (a, b) of each axis: (y, z), (x, z), (x, y).
template <int Axis>
float crossA(Vec3 v) {
  return Axis == 0 ? v.y : v.x;
}

template <int Axis>
float crossB(Vec3 v) {
  return Axis == 2 ? v.y : v.z;
}

// v with its component along the axis cleared.
template <int Axis>
Vec3 crossPart(Vec3 v) {
  if (Axis == 0) v.x = 0.0f;
  if (Axis == 1) v.y = 0.0f;
  if (Axis == 2) v.z = 0.0f;
  return v;
}

template <int Axis>
float alongAxis(Vec3 v) {
  return Axis == 0 ? v.x : (Axis == 1 ? v.y : v.z);
}

template <int Axis>
Vec3 unitAxis() {
  return {Axis == 0 ? 1.0f : 0.0f, Axis == 1 ? 1.0f : 0.0f, Axis == 2 ? 1.0f : 0.0f};
}

template <int Axis>
float crossLengthSq(Vec3 v) {
  return crossA<Axis>(v) * crossA<Axis>(v) + crossB<Axis>(v) * crossB<Axis>(v);
}

}  // namespace

template <int Axis>
void AxisCylinder<Axis>::prepareFrame(Vec3 eye) {
  radiusSq = radius * radius;
  eyeOffset = crossPart<Axis>(eye - position);
  eyeC = crossLengthSq<Axis>(eyeOffset) - radiusSq;
  tangentV = unitAxis<Axis>();
}

template <int Axis>
void AxisCylinder<Axis>::prepareLight(int lightIndex, Vec3 lightPosition) {
  if (lightIndex < 0 || lightIndex >= kMaxLights) return;
  lightOffset[lightIndex] = crossPart<Axis>(lightPosition - position);
  lightC[lightIndex] = crossLengthSq<Axis>(lightOffset[lightIndex]) - radiusSq;
}

template <int Axis>
HitSpan AxisCylinder<Axis>::intersect(Vec3 origin, Vec3 dir, RayKind kind) const {
  Vec3 offset;
  float c0;
  const int light = lightIndexOf(kind);
  if (light >= 0) {
    offset = lightOffset[light];
    c0 = lightC[light];
  } else if (kind == kEyeRay) {
    offset = eyeOffset;
    c0 = eyeC;
  } else {
    offset = crossPart<Axis>(origin - position);
    c0 = crossLengthSq<Axis>(offset) - radiusSq;
  }
  const float da = crossA<Axis>(dir);
  const float db = crossB<Axis>(dir);
  const float e = da * da + db * db;
  const float c = (crossA<Axis>(offset) * da + crossB<Axis>(offset) * db) / e;
  const float disc = c * c - c0 / e;
  if (!(disc > kHitEpsilon)) return missSpan(this, inverted);
  const float s = std::sqrt(disc);
  return solidSpan(-c - s, s - c, this, inverted);
}

template <int Axis>
Vec3 AxisCylinder<Axis>::normalAt(Vec3 p) const {
  const Vec3 n = crossPart<Axis>(p - position) / radius;
  return inverted ? -n : n;
}

// The tangent around the axis only for a bumped surface, the one reader
// of it (as for the spherical mapping): the sine and cosine are a good part
// of a textured hit.
template <int Axis>
TextureCoords AxisCylinder<Axis>::mapTexture(Vec3 p) const {
  float theta;
  Vec3 u = tangentU;
  if (Axis == 0) {
    theta = std::atan2(p.y - position.y, position.z - p.z) + direction.x;
    if (bumped) u = {0.0f, -std::cos(theta), std::sin(theta)};
  } else if (Axis == 1) {
    theta = std::atan2(p.x - position.x, position.z - p.z) + direction.y;
    if (bumped) u = {-std::cos(theta), 0.0f, -std::sin(theta)};
  } else {
    theta = std::atan2(p.y - position.y, p.x - position.x) + direction.z;
    if (bumped) u = {-std::sin(theta), -std::cos(theta), 0.0f};
  }
  const float along = alongAxis<Axis>(p) - alongAxis<Axis>(position);
  return {truncToInt((theta / (2.0f * kPi) + kPi) * texScaleU * 65536.0f),
          truncToInt(along * texScaleV * kPi * 256.0f), u, tangentV};
}

template class AxisCylinder<0>;
template class AxisCylinder<1>;
template class AxisCylinder<2>;
