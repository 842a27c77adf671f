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

  void prepareFrame(Vec3 eye) override;
  void prepareLight(int lightIndex, Vec3 lightPosition) override;
  HitSpan intersect(Vec3 origin, Vec3 dir, RayKind kind) const override;
  Vec3 normalAt(Vec3 p) const override;
  TextureCoords mapTexture(Vec3 p) const override;
  // Stores the normalised normal.
  void setDirection(Vec3 d) override;

  // Texture axes, stored normalised as tangentU and tangentV.
  void setTextureAxisU(Vec3 axis);
  void setTextureAxisV(Vec3 axis);
};
