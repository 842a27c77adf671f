/*
 * Turns an axis-parallel infinite cylinder into ray spans, normals and texture coordinates. The
 * prepare methods cache the parts of the quadratic that depend only on a ray's origin, and
 * crossings then reads them by ray kind. prepareFrame has to run before prepareLight and before
 * any ray, since it sets the squared radius they use.
 */
#include "tracer/cylinder.h"

#include <cmath>

namespace {

using cylinder_axis::crossLengthSq;
using cylinder_axis::crossPart;

constexpr float kPi = 3.14159265358979f;

template <int Axis>
float alongAxis(Vec3 v) {
  return Axis == 0 ? v.x : (Axis == 1 ? v.y : v.z);
}

template <int Axis>
Vec3 unitAxis() {
  return {Axis == 0 ? 1.0f : 0.0f, Axis == 1 ? 1.0f : 0.0f, Axis == 2 ? 1.0f : 0.0f};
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
  // An index without a slot is skipped; lightIndexOf gives -1 for its rays, so crossings works
  // from their origin instead.
  if (lightIndex < 0 || lightIndex >= kMaxLights) return;
  lightOffset[lightIndex] = crossPart<Axis>(lightPosition - position);
  lightC[lightIndex] = crossLengthSq<Axis>(lightOffset[lightIndex]) - radiusSq;
}

template <int Axis>
HitSpan AxisCylinder<Axis>::intersect(Vec3 origin, Vec3 dir, RayKind kind) const {
  float t1, t2;
  if (!crossings(origin, dir, kind, &t1, &t2)) return missSpan(this, inverted);
  return solidSpan(t1, t2, this, inverted);
}

template <int Axis>
Vec3 AxisCylinder<Axis>::normalAt(Vec3 p) const {
  // For p on the surface the cross part is exactly radius long, so the division yields a unit
  // normal without a square root.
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
  // One full turn of theta moves the first coordinate by 65536 * texScaleU.
  return {truncToInt((theta / (2.0f * kPi) + kPi) * texScaleU * 65536.0f),
          truncToInt(along * texScaleV * kPi * 256.0f), u, tangentV};
}

// The header declares these instantiations extern, so the member bodies above are emitted here for
// the three axes.
template class AxisCylinder<0>;
template class AxisCylinder<1>;
template class AxisCylinder<2>;
