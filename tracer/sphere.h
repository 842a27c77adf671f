#pragma once

#include "tracer/matrix4.h"
#include "tracer/shape.h"
#include "tracer/vec3.h"

// Sphere about position; direction holds the Euler angles of its texture.
class Sphere : public Shape {
 public:
  float radius = 1.0f;
  Vec3 eyeOffset{0.0f, 0.0f, 0.0f};  // eye - centre
  float eyeC = 0.0f;                 // |eyeOffset|^2 - radius^2
  float radiusSq = 0.0f;
  float eyeDistSq = 0.0f;
  Matrix4 orientation;  // rotation from direction, rebuilt every frame
  Vec3 lightOffset[kMaxLights]{};
  float lightC[kMaxLights]{};
  float lightDistSq[kMaxLights]{};

  void prepareFrame(Vec3 eye) override;
  void prepareLight(int lightIndex, Vec3 lightPosition) override;
  HitSpan intersect(Vec3 origin, Vec3 dir, RayKind kind) const override;
  Vec3 normalAt(Vec3 p) const override;
  TextureCoords mapTexture(Vec3 p) const override;
};
