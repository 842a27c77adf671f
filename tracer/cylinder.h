#pragma once

#include <cmath>

#include "tracer/shape.h"
#include "tracer/vec3.h"

namespace cylinder_axis {

// The two cross-axis coordinates (a, b) of each axis: (y, z), (x, z), (x, y).
template <int Axis>
inline float crossA(Vec3 v) {
  return Axis == 0 ? v.y : v.x;
}

template <int Axis>
inline float crossB(Vec3 v) {
  return Axis == 2 ? v.y : v.z;
}

// v with its component along the axis cleared.
template <int Axis>
inline Vec3 crossPart(Vec3 v) {
  if (Axis == 0) v.x = 0.0f;
  if (Axis == 1) v.y = 0.0f;
  if (Axis == 2) v.z = 0.0f;
  return v;
}

template <int Axis>
inline float crossLengthSq(Vec3 v) {
  return crossA<Axis>(v) * crossA<Axis>(v) + crossB<Axis>(v) * crossB<Axis>(v);
}

}  // namespace cylinder_axis

// Infinite circular cylinder whose axis runs through position parallel to
// world axis Axis (0 = x, 1 = y, 2 = z). Only the two cross-axis components
// of the offsets are used; the component along the axis stays 0.
// direction's component along the axis turns the texture about the axis.
template <int Axis>
class AxisCylinder : public Shape {
 public:
  float radius = 1.0f;
  float radiusSq = 0.0f;
  Vec3 eyeOffset{0.0f, 0.0f, 0.0f};
  float eyeC = 0.0f;
  Vec3 lightOffset[kMaxLights]{};
  float lightC[kMaxLights]{};

  AxisCylinder() {
    primitiveKind = Axis == 0   ? PrimitiveKind::kCylinderX
                    : Axis == 1 ? PrimitiveKind::kCylinderY
                                : PrimitiveKind::kCylinderZ;
  }

  void prepareFrame(Vec3 eye) override;
  void prepareLight(int lightIndex, Vec3 lightPosition) override;
  // Final: nearestHit must stay its answer.
  HitSpan intersect(Vec3 origin, Vec3 dir, RayKind kind) const final;
  Vec3 normalAt(Vec3 p) const override;
  TextureCoords mapTexture(Vec3 p) const override;

  // intersect(origin, dir, kind).nearestHit() without building the span.
  SurfaceHit nearestHit(Vec3 origin, Vec3 dir, RayKind kind) const {
    float t1, t2;
    return crossings(origin, dir, kind, &t1, &t2) ? nearestCrossing(t1, t2, this)
                                                  : SurfaceHit{kSpanFar, nullptr};
  }

  // Where the ray crosses the surface, t1 <= t2; false when it passes by
  // (or runs along the axis).
  bool crossings(Vec3 origin, Vec3 dir, RayKind kind, float* t1, float* t2) const {
    using namespace cylinder_axis;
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
    if (!(disc > kHitEpsilon)) return false;
    const float s = std::sqrt(disc);
    *t1 = -c - s;
    *t2 = s - c;
    return true;
  }
};

extern template class AxisCylinder<0>;
extern template class AxisCylinder<1>;
extern template class AxisCylinder<2>;

class CylinderX : public AxisCylinder<0> {};
class CylinderY : public AxisCylinder<1> {};
class CylinderZ : public AxisCylinder<2> {};
