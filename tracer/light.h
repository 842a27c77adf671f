#pragma once

#include "tracer/shape.h"
#include "tracer/vec3.h"

// Point light with an optional spot cone. Its colour and intensity ramp are
// set with setColor; it has no surface, so rays never hit it.
class Light : public Shape {
 public:
  float cosInner = 1.0f;
  float cosOuter = 1.0f;  // always less than cosInner once a cone is set
  bool isSpot = false;
  Vec3 target{0.0f, 0.0f, 0.0f};         // where the spot is aimed
  Vec3 spotDirection{0.0f, 0.0f, 0.0f};  // unit, target towards position

  void prepareFrame(Vec3 eye) override;

  // Angles in radians; an outer cone not wider than the inner one is made
  // 0.01 wider in cosine.
  void setSpotCone(float innerAngle, float outerAngle);
};
