#pragma once

#include "tracer/shape.h"
#include "tracer/vec3.h"

// Half-space on the side opposite to the unit normal direction, bounded by
// the plane through position. The texture axes are the tangent fields.
class Plane : public Shape {
 public:
  float planeD = 0.0f;        // -(normal·position)
  float eyeDistance = 0.0f;   // eye's distance against the normal
  float lightDistance[kMaxLights]{};

  Plane() { primitiveKind = PrimitiveKind::kPlane; }

  void prepareFrame(Vec3 eye) override;
  void prepareLight(int lightIndex, Vec3 lightPosition) override;
  // Final: nearestHit must stay its answer.
  HitSpan intersect(Vec3 origin, Vec3 dir, RayKind kind) const final;
  Vec3 normalAt(Vec3 p) const override;
  TextureCoords mapTexture(Vec3 p) const override;
  // Stores the normalised normal.
  void setDirection(Vec3 d) override;

  // Texture axes, stored normalised as tangentU and tangentV.
  void setTextureAxisU(Vec3 axis);
  void setTextureAxisV(Vec3 axis);

  // intersect(origin, dir, kind).nearestHit() without building the span.
  SurfaceHit nearestHit(Vec3 origin, Vec3 dir, RayKind kind) const {
    const float g = dot(direction, dir);
    if (!crossesAt(g)) return {kSpanFar, nullptr};
    const float t = originDistance(origin, kind) / g;
    return nearestCrossing(t, t, this);  // crossed once
  }

  // The origin's distance to the plane against the normal: the ray
  // crosses it at originDistance / g, g the direction's part along the
  // normal, unless the ray runs parallel (crossesAt false).
  float originDistance(Vec3 origin, RayKind kind) const {
    const int light = lightIndexOf(kind);
    if (light >= 0) return lightDistance[light];
    if (kind == kEyeRay) return eyeDistance;
    return -(dot(direction, origin) + planeD);
  }
  static bool crossesAt(float g) { return g > kHitEpsilon || g < -kHitEpsilon; }
};
