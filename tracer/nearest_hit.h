#pragma once

#include "tracer/cylinder.h"
#include "tracer/hit_span.h"
#include "tracer/plane.h"
#include "tracer/shape.h"
#include "tracer/sphere.h"
#include "tracer/vec3.h"

// shape.intersect(origin, dir, kind).nearestHit(). Spheres, planes and
// cylinders, what most rays of a frame are tested against, answer without
// the virtual call and without building the span: that round trip cost
// more than their arithmetic.
inline SurfaceHit nearestHitOf(const Shape& shape, Vec3 origin, Vec3 dir, RayKind kind) {
  switch (shape.primitiveKind) {
    case PrimitiveKind::kSphere:
      return static_cast<const Sphere&>(shape).nearestHit(origin, dir, kind);
    case PrimitiveKind::kPlane:
      return static_cast<const Plane&>(shape).nearestHit(origin, dir, kind);
    case PrimitiveKind::kCylinderX:
      return static_cast<const AxisCylinder<0>&>(shape).nearestHit(origin, dir, kind);
    case PrimitiveKind::kCylinderY:
      return static_cast<const AxisCylinder<1>&>(shape).nearestHit(origin, dir, kind);
    case PrimitiveKind::kCylinderZ:
      return static_cast<const AxisCylinder<2>&>(shape).nearestHit(origin, dir, kind);
    case PrimitiveKind::kOther:
      break;
  }
  return shape.intersect(origin, dir, kind).nearestHit();
}
