#pragma once

#include <cmath>

#include "tracer/matrix4.h"
#include "tracer/shape.h"
#include "tracer/sphere_terms.h"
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

  Sphere() { primitiveKind = PrimitiveKind::kSphere; }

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

  // Where the ray crosses the surface, t1 <= t2; false when it passes by.
  bool crossings(Vec3 origin, Vec3 dir, RayKind kind, float* t1, float* t2) const {
    const SphereTerms terms = sphereTerms(*this, origin, position, kind);
    const float b = dot(terms.offset, dir);
    if (sphereMissed(terms, b, radiusSq)) return false;
    const float s = std::sqrt(b * b - terms.c);
    *t1 = -b - s;
    *t2 = s - b;
    return true;
  }
};
