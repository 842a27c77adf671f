#pragma once

#include <cstdint>
#include <memory>

#include "tracer/shape.h"
#include "tracer/vec3.h"

// Metaballs: the solid where the sum of weight/distance over the centres
// exceeds threshold. Traced by marching through an inscribed bounding
// sphere and refining the first inside step by bisection.
class Blob : public Shape {
 public:
  int32_t count = 0;
  std::unique_ptr<Vec3[]> centres;   // count entries, written by the scenes
  std::unique_ptr<float[]> weights;  // count entries
  float threshold = 0.0f;  // must be set above 0 before the first frame
  int32_t marchSteps = 0;  // must be set above 0 before the first frame
  int32_t refineSteps = 0;
  bool eyeInside = false;
  Vec3 boundsMin{0.0f, 0.0f, 0.0f};
  Vec3 boundsMax{0.0f, 0.0f, 0.0f};
  Vec3 boundsCentre{0.0f, 0.0f, 0.0f};
  float boundsRadius = 0.0f;
  Vec3 eyeOffset{0.0f, 0.0f, 0.0f};
  float eyeC = 0.0f;
  float radiusSq = 0.0f;
  float eyeDistSq = 0.0f;
  Vec3 lightOffset[kMaxLights]{};
  float lightC[kMaxLights]{};
  float lightDistSq[kMaxLights]{};

  // n centres at the origin with weight 0.
  explicit Blob(int n);

  void prepareFrame(Vec3 eye) override;
  void prepareLight(int lightIndex, Vec3 lightPosition) override;
  HitSpan intersect(Vec3 origin, Vec3 dir, RayKind kind) const override;
  Vec3 normalAt(Vec3 p) const override;
  TextureCoords mapTexture(Vec3 p) const override;

  // Sum of weight/distance over all centres (0 without centres).
  float fieldValue(Vec3 p) const;
  // fieldValue strictly above threshold.
  bool isInside(Vec3 p) const;
};
