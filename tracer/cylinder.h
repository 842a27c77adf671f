#pragma once

#include "tracer/shape.h"
#include "tracer/vec3.h"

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

  void prepareFrame(Vec3 eye) override;
  void prepareLight(int lightIndex, Vec3 lightPosition) override;
  HitSpan intersect(Vec3 origin, Vec3 dir, RayKind kind) const override;
  Vec3 normalAt(Vec3 p) const override;
  TextureCoords mapTexture(Vec3 p) const override;
};

extern template class AxisCylinder<0>;
extern template class AxisCylinder<1>;
extern template class AxisCylinder<2>;

class CylinderX : public AxisCylinder<0> {};
class CylinderY : public AxisCylinder<1> {};
class CylinderZ : public AxisCylinder<2> {};
