/*
 * Refreshes the spot axis per frame and keeps the cone's cosines strictly ordered.
 */
#include "tracer/light.h"

#include <cmath>

void Light::prepareFrame(Vec3) {
  if (isSpot) spotDirection = normalize(position - target);
}

void Light::setSpotCone(float innerAngle, float outerAngle) {
  isSpot = true;
  cosInner = std::cos(innerAngle);
  cosOuter = std::cos(outerAngle);
  // Two zero angles give 1 and 0.99.
  if (!(cosOuter < cosInner)) cosOuter = cosInner - 0.01f;
}
